#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "base/files.h"
#include "base/format.h"
#include "formats/frame.h"
#include "formats/password.h"
#include "formats/password_file.h"
#include "formats/password_proof.h"
#include "samples/layout/school_layout.h"
#include "server/host.h"

using namespace kuralim;

namespace {

constexpr std::int32_t kTeacher = 90901;
constexpr std::int32_t kPupil = 30101;
const Sjis kTeacherPassword = "sensei9";
const Sjis kPupilPassword = "sakura1";

/// Waits as the server does, only shorter: a run that guessed wrong five times must not keep later runs waiting for
/// a minute, yet the waits, their doubling and their bounds are still taken.
server::LoginThrottle::Timing ShortWaits() {
    server::LoginThrottle::Timing timing;
    timing.firstWait = std::chrono::milliseconds(1);
    timing.longestWait = std::chrono::milliseconds(8);
    timing.forgetAfter = std::chrono::milliseconds(200);
    return timing;
}

/// A sample school with its server in this process. It is laid out anew now and then, so that its files stay small.
class FuzzedSchool {
public:
    FuzzedSchool() {
        m_host.emplace(SystemClock(), ShortWaits());
        if (!m_layout.Create(0) || !m_host->start(m_layout.Programs())) {
            std::abort();
        }
        m_thread = std::thread([this] { m_host->serve(); });
    }
    ~FuzzedSchool() {
        m_host->request_stop();
        m_thread.join();
        m_host.reset();
        RemoveTree(m_root).Ignore();
    }

    std::uint16_t Port() const { return m_host->port(); }
    std::uint32_t UserId(std::int32_t classNumber) const { return m_layout.Member(classNumber).userId; }

    /// Gives the teacher (in charge of the pupil's class) and the pupil their passwords, or takes them away. A run that
    /// changed one would otherwise keep every later run from logging in, and so from reaching most commands.
    void SetPasswords(bool stored) const {
        for (const auto& [member, password] :
             {std::pair{kTeacher, kTeacherPassword}, std::pair{kPupil, kPupilPassword}}) {
            const Path folder = m_layout.HomeFolder(member);
            RemoveFile(folder / kPasswordFileName).Ignore();
            if (stored) {
                WriteStoredPassword(folder, EncodePassword(password)).Ignore();
                if (member == kTeacher) {
                    WriteClassInCharge(folder, kPupil / 100).Ignore();
                }
            }
        }
    }

private:
    const Path m_root = Path::FromUtf8(std::filesystem::temp_directory_path()) / Format("kuralim-fuzz-%d", getpid());
    const samples::SchoolLayout m_layout{m_root};
    std::optional<server::Host> m_host;
    std::thread m_thread;
};

/// The client's end. Besides plain lines it knows two kinds that the input may hold:
/// - `013 PROOF =X` proves a password against the latest challenge: X is T for the teacher's, P for the pupil's, E for
///   an empty one and anything else for a wrong one. Unless the login's own challenge is still unused, it asks for a
///   new one first.
/// - `!` and two bytes sends the rest of the line in a frame whose length is those two bytes, however long it is.
class FuzzClient {
public:
    explicit FuzzClient(Socket socket) : m_channel(std::move(socket)) {}

    void Login(const Sjis& line) {
        Send(line);
        m_loginChallengeUnused = true;
    }

    void Line(const Sjis& line) {
        if (line.StartsWith("013 PROOF =") && line.size() == 12) {
            Prove(line.Raw()[11]);
        } else if (line.StartsWith("!") && line.size() >= 3) {
            const auto length = static_cast<std::uint16_t>(static_cast<std::uint8_t>(line.Raw()[1]) << 8 |
                                                           static_cast<std::uint8_t>(line.Raw()[2]));
            Bytes frame{static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
            const ByteView payload = line.View().subspan(3);
            frame.insert(frame.end(), payload.begin(), payload.end());
            m_channel.Flush().Ignore();
            m_channel.Link().Send(frame).Ignore();
            m_loginChallengeUnused = false;
            m_inStep = false;
        } else {
            Send(line);
        }
    }

    /// Reads every reply until the server closes.
    void Finish() {
        m_channel.Flush().Ignore();
        shutdown(m_channel.Link().Number(), SHUT_WR);
        while (Receive(std::nullopt)) {
        }
    }

private:
    void Send(const Sjis& line) {
        m_channel.Queue(line.View()).Ignore();
        m_loginChallengeUnused = false;
    }

    void Prove(char whose) {
        // Once a frame has lied about its length, the server may take what follows for the rest of it: waiting for an
        // answer would only stall, so the proof goes against the challenge there is.
        if (m_inStep && m_loginChallengeUnused) {
            m_loginChallengeUnused = false;
            m_channel.Flush().Ignore();
            ReadUntil([](const Sjis& reply) { return !reply.StartsWith("040 "); });
        } else if (m_inStep) {
            m_channel.Queue(AsBytes("012 CHALLENGE")).Ignore();
            m_channel.Flush().Ignore();
            ReadUntil([](const Sjis& reply) {
                return reply.StartsWith("021 LOGIN_PLEASE") ||
                       (reply.StartsWith("030 OK ") && reply.Words().size() == 3);
            });
        }
        const Sjis password = whose == 'T' ? kTeacherPassword : whose == 'P' ? kPupilPassword : Sjis();
        const Sjis stored = whose == 'E' ? Sjis() : EncodePassword(password.empty() ? Sjis("wrong") : password);
        m_channel.Queue(("013 PROOF " + PasswordProof(stored, m_challenge)).View()).Ignore();
    }

    /// Replies up to the one that `isLast` takes, noting each challenge on the way. Replies that lag behind (a reset
    /// that waits for its second line) are given up after a while: the proof then goes against an old challenge.
    template <typename Predicate>
    void ReadUntil(Predicate isLast) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (const std::optional<Sjis> reply = Receive(deadline)) {
            if (isLast(*reply)) {
                return;
            }
        }
    }

    std::optional<Sjis> Receive(std::optional<std::chrono::steady_clock::time_point> deadline) {
        const Result<ByteView> frame = deadline ? m_channel.ReceiveBefore(*deadline) : m_channel.Receive();
        if (!frame) {
            // The server never sends a frame that a client cannot take.
            if (frame.Error().Code() == EMSGSIZE) {
                std::abort();
            }
            return std::nullopt;
        }
        const std::string_view text = AsChars(*frame);
        const Sjis reply = Sjis::FromBytes(text.substr(0, text.find_first_of(std::string_view("\0\r\n", 3))));
        const std::vector<Sjis> words = reply.Words();
        if ((reply.StartsWith("019 ") || reply.StartsWith("089 ") || reply.StartsWith("030 OK ")) && !words.empty() &&
            words.back().size() == 64) {
            m_challenge = words.back();
        }
        return reply;
    }

    FrameChannel m_channel;
    Sjis m_challenge;
    bool m_loginChallengeUnused = false;
    /// Whether every frame so far had its true length.
    bool m_inStep = true;
};

}  // namespace

// The server's session threads end a moment after the run that started them, so a leak check after each run would
// take their memory for the next run's: command_fuzzer.options turns that check off. The one at the exit, after the
// school has stopped and its threads are gone, still runs.
//
// The first byte chooses how the run logs in: bit 0 a pupil rather than a teacher, bit 1 by ID (080) rather than by
// seat (010), bit 2 from another PC rather than the server's own, bit 3 with stored passwords (the teacher's in charge
// of the pupil's class). Each line after it is one frame.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr int kRunsPerSchool = 2000;
    static auto* const school = new std::optional<FuzzedSchool>;
    static int runs = 0;
    if (runs++ % kRunsPerSchool == 0) {
        school->emplace();
    }
    // Registered after the first start, so that the server stops before the statics that it uses are gone.
    [[maybe_unused]] static const int cleanUp = std::atexit([] { school->reset(); });
    const std::uint8_t how = size > 0 ? data[0] : 0;
    const bool isPupil = (how & 1) != 0;
    (*school)->SetPasswords((how & 8) != 0);

    Result<Socket> socket = Socket::Connect("127.0.0.1", (*school)->Port(), std::chrono::seconds(10),
                                            (how & 4) != 0 ? "127.0.0.2" : "127.0.0.1");
    if (!socket) {
        std::abort();
    }
    FuzzClient client(std::move(*socket));
    const std::int32_t member = isPupil ? kPupil : kTeacher;
    client.Login((how & 2) != 0
                     ? Format("080 LOGIN %lu FUZZPC", (*school)->UserId(member))
                     : Format("010 CONNECT %d %d %d FUZZPC", member / 10000, member / 100 % 100, member % 100));
    for (const Sjis& line : Sjis::FromBytes(Slice({data, size}, 1)).Split('\n')) {
        client.Line(line);
    }
    client.Finish();
    return 0;
}
