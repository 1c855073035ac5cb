#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "alarm_forwarding.h"
#include "base/bytes.h"
#include "base/files.h"
#include "base/format.h"
#include "formats/frame.h"
#include "formats/password.h"
#include "formats/password_file.h"
#include "formats/password_proof.h"
#include "samples/layout/school_layout.h"
#include "school_folder.h"
#include "server/core/command.h"
#include "server/host.h"

using namespace kuralim;

namespace {

constexpr std::int32_t kTeacher = 90901;
constexpr std::int32_t kPupil = 30101;
const Sjis kTeacherPassword = "sensei9";
const Sjis kPupilPassword = "sakura1";

/// Waits as the server does, only shorter: a run that guessed wrong five times must not keep later runs waiting for
/// a minute, yet the waits, their doubling and their bounds are still taken. Runs guess so often that the waits, real
/// time on the fuzzer's thread, were a tenth of it at bounds of 8 and 200 ms.
server::LoginThrottle::Timing ShortWaits() {
    server::LoginThrottle::Timing timing;
    timing.firstWait = std::chrono::milliseconds(1);
    timing.longestWait = std::chrono::milliseconds(2);
    timing.forgetAfter = std::chrono::milliseconds(50);
    return timing;
}

std::string Contents(const std::filesystem::path& path) {
    std::string bytes;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[16384];
    for (ssize_t count = 0; descriptor >= 0 && (count = ::read(descriptor, buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return bytes;
}

/// Beside the file and then over it, so that the new one never has the inode of the old, and the server's parsed
/// copies, which it tells apart by inode, size and times, are read again. False where the folder is gone.
bool Write(const std::filesystem::path& path, const std::string& bytes, std::filesystem::perms mode) {
    std::filesystem::path beside = path;
    beside += ".restoring";
    const int descriptor = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    if (::fchmod(descriptor, static_cast<mode_t>(mode)) != 0 ||
        ::write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::close(descriptor) != 0 || ::rename(beside.c_str(), path.c_str()) != 0) {
        std::abort();
    }
    return true;
}

/// The files and folders of a school as they were once, to be put back. Only what differs is written again.
class Snapshot {
public:
    /// Leaves out `kept`, a folder of `root` whose files stay open in the server, such as its log.
    Snapshot(const std::filesystem::path& root, const std::filesystem::path& kept) : m_root(root), m_kept(kept) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root)) {
            if (entry.is_directory() && !entry.is_symlink()) {
                m_entries.emplace(entry.path(), std::nullopt);
            } else if (entry.is_regular_file() && entry.path().parent_path() != m_kept) {
                m_entries.emplace(entry.path(), Contents(entry.path()));
                m_modes.emplace(entry.path(), entry.status().permissions());
            }
        }
    }

    void Restore() const {
        std::vector<std::filesystem::path> strays;
        std::size_t seen = 0;
        auto entry = std::filesystem::recursive_directory_iterator(m_root);
        for (; entry != std::filesystem::recursive_directory_iterator(); ++entry) {
            const std::filesystem::path& path = entry->path();
            if (path == m_kept) {
                // The server appends to its log; an empty one is as good as the first.
                for (const auto& log : std::filesystem::directory_iterator(path)) {
                    std::filesystem::resize_file(log.path(), 0);
                }
                entry.disable_recursion_pending();
                ++seen;
                continue;
            }
            const auto found = m_entries.find(path);
            const bool isFolder = entry->is_directory() && !entry->is_symlink();
            if (found == m_entries.end() || found->second.has_value() == isFolder ||
                (!isFolder && !entry->is_regular_file())) {
                strays.push_back(path);
                if (isFolder) {
                    entry.disable_recursion_pending();
                }
                continue;
            }
            ++seen;
            if (!isFolder && Contents(path) != *found->second && !Write(path, *found->second, m_modes.at(path))) {
                std::abort();
            }
        }
        for (const std::filesystem::path& stray : strays) {
            std::filesystem::remove_all(stray);
        }
        if (seen < m_entries.size()) {
            // Something was taken away: put back what is missing, each folder before what it holds.
            for (const auto& [path, contents] : m_entries) {
                if (!std::filesystem::exists(std::filesystem::symlink_status(path))) {
                    if (contents && !Write(path, *contents, m_modes.at(path))) {
                        std::abort();
                    } else if (!contents) {
                        std::filesystem::create_directory(path);
                    }
                }
            }
        }
    }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_kept;
    /// Every folder (no contents) and file under the root.
    std::map<std::filesystem::path, std::optional<std::string>> m_entries;
    std::map<std::filesystem::path, std::filesystem::perms> m_modes;
};

/// A sample school with its server in this process. Now and then its files are put back as the server first left
/// them and the server reloads them, so that they stay small and an input finds about what the seeds expect.
class FuzzedSchool {
public:
    FuzzedSchool() {
        m_host.emplace(SystemClock(), ShortWaits());
        if (!m_layout.Create(0) || !m_host->start(m_layout.Programs()) || !MakeDatabase()) {
            std::abort();
        }
        m_passwordFiles = StoredPasswords();
        // Taken while the server has let its databases go: one taken while a store is open would put its marker back
        // at every renewal, and each reload would repair the store as after a crash.
        if (!Renew([this] { m_snapshot.emplace(m_root.Native(), m_layout.LogDir().Native()); })) {
            std::abort();
        }
        m_startDatabases = Count(m_databases);
    }
    ~FuzzedSchool() {
        m_host->request_stop();
        m_host.reset();
        RemoveTree(m_root).Ignore();
    }

    std::uint32_t UserId(std::int32_t classNumber) const { return m_layout.Member(classNumber).userId; }
    server::Host& Host() { return *m_host; }

    /// Whether runs have made so many databases that each reload of the school, which closes and opens them all, takes
    /// the time of dozens of runs.
    bool HasGrown() const {
        constexpr std::ptrdiff_t kMostNewDatabases = 3;
        return Count(m_databases) > m_startDatabases + kMostNewDatabases;
    }

    /// Puts the files back as the start left them, between the two lines of a 004 from the server's own PC: the
    /// server lets go of the databases, and the second line makes it load the school again. False if it refused.
    bool Renew() {
        return Renew([this] { m_snapshot->Restore(); });
    }

    /// Gives the teacher (in charge of the pupil's class) and the pupil their passwords, or takes them away. A run that
    /// changed one would otherwise keep every later run from logging in, and so from reaching most commands.
    void SetPasswords(bool stored) {
        // Most runs leave the files alone, and making files is among the dearest things that a run does.
        if (m_passwordsStored == stored && PasswordStamps() == m_passwordStamps) {
            return;
        }
        for (const PasswordFile& file : m_passwordFiles) {
            // The bytes that the server's own writer made at the start, put in place at a tenth of its cost.
            if (!stored || !Write(file.path, file.bytes, file.mode)) {
                RemoveFile(Path::FromUtf8(file.path)).Ignore();
            }
            if (stored && !std::filesystem::exists(file.path)) {
                WritePassword(file.member, file.password);
            }
        }
        m_passwordsStored = stored;
        m_passwordStamps = PasswordStamps();
    }

private:
    /// Gives the school a database (number 1) with one entry, as its teacher would: making one is among the dearest
    /// things that a run does, and the commands on a database need one to be there.
    bool MakeDatabase();
    /// A 004 with `meanwhile` done between its two lines.
    bool Renew(const std::function<void()>& meanwhile);

    /// In memory where the system offers it: a run makes and removes files by the dozen.
    const fuzz::SchoolFolder m_folder{IsFolder(Path("/dev/shm")) ? std::filesystem::path("/dev/shm")
                                                                 : std::filesystem::temp_directory_path()};
    const Path m_root = Path::FromUtf8(m_folder.Native().string());
    /// Two to a class: every input that sends a 004 or 005 has the server load the school again, which costs what its
    /// roster, home folders and mailboxes cost, and a class of forty reaches no code that one of two does not.
    const samples::SchoolLayout m_layout{m_root, 2};
    std::optional<server::Host> m_host;

    /// When each password file was last written, or nothing where there is none.
    using Stamps = std::vector<std::optional<std::filesystem::file_time_type>>;
    Stamps PasswordStamps() const {
        Stamps stamps;
        for (const PasswordFile& file : m_passwordFiles) {
            std::error_code failure;
            const auto time = std::filesystem::last_write_time(file.path, failure);
            stamps.push_back(failure ? std::nullopt : std::optional(time));
        }
        return stamps;
    }

    /// Through the writer that the server, the roster manager and the tests use.
    void WritePassword(std::int32_t member, const Sjis& password) const {
        const Path folder = m_layout.HomeFolder(member);
        WriteStoredPassword(folder, EncodePassword(password)).Ignore();
        if (member == kTeacher) {
            WriteClassInCharge(folder, kPupil / 100).Ignore();
        }
    }

    struct PasswordFile {
        std::int32_t member;
        Sjis password;
        std::filesystem::path path;
        /// As the writer leaves it.
        std::string bytes;
        std::filesystem::perms mode;
    };
    /// Written once and taken away again, so that the school starts without them.
    std::vector<PasswordFile> StoredPasswords() const {
        std::vector<PasswordFile> files;
        for (const auto& [member, password] :
             {std::pair{kTeacher, kTeacherPassword}, std::pair{kPupil, kPupilPassword}}) {
            const Path file = m_layout.HomeFolder(member) / kPasswordFileName;
            WritePassword(member, password);
            files.push_back({member, password, file.Native(), Contents(file.Native()),
                             std::filesystem::status(file.Native()).permissions()});
            if (!RemoveFile(file)) {
                std::abort();
            }
        }
        return files;
    }

    std::vector<PasswordFile> m_passwordFiles;
    static std::ptrdiff_t Count(const std::filesystem::path& folder) {
        std::error_code failure;
        const std::filesystem::directory_iterator entries(folder, failure);
        return failure ? 0 : std::distance(entries, std::filesystem::directory_iterator());
    }

    std::optional<Snapshot> m_snapshot;
    const std::filesystem::path m_databases = (m_layout.KuralimPath() / "DB").Native();
    std::ptrdiff_t m_startDatabases = 0;
    std::optional<bool> m_passwordsStored;
    Stamps m_passwordStamps;
};

/// The client's end, played on the session's own thread whenever the session waits for it: each time the session
/// wants bytes, the client reads the replies there are and gives its next line; when it has none left, it closes.
/// Besides plain lines it knows two kinds that the input may hold:
/// - `013 PROOF =X` proves a password against the latest challenge: X is T for the teacher's, P for the pupil's, E for
///   an empty one and anything else for a wrong one. Unless the login's own challenge is still unused, it asks for a
///   new one first.
/// - `!` and two bytes sends the rest of the line in a frame whose length is those two bytes, however long it is.
/// A line that would reload the school (004, 005) after an earlier one did is left out: a reload costs what a hundred
/// other commands cost, and a second one in a run passes where the first did.
class FuzzClient {
public:
    explicit FuzzClient(std::vector<Sjis> lines) : m_lines(std::move(lines)) {}

    FrameChannel::Peer Peer() {
        return {.receive = [this](std::span<std::uint8_t> room) { return Give(room); },
                .send =
                    [this](ByteView bytes) {
                        m_replies.insert(m_replies.end(), bytes.begin(), bytes.end());
                        return Status();
                    }};
    }

private:
    std::size_t Give(std::span<std::uint8_t> room) {
        if (m_given == m_sending.size()) {
            TakeReplies();
            m_sending.clear();
            m_given = 0;
            while (m_next < m_lines.size() && IsFurtherReload(m_lines[m_next])) {
                ++m_next;
            }
            if (m_proofPending) {
                SendProof(std::exchange(m_proofPending, {}));
            } else if (m_next < m_lines.size()) {
                Line(m_lines[m_next]);
                // The first line logs in.
                m_loginChallengeUnused = m_next++ == 0;
            }
        }
        const std::size_t count = std::min(room.size(), m_sending.size() - m_given);
        std::copy_n(m_sending.begin() + static_cast<std::ptrdiff_t>(m_given), count, room.begin());
        m_given += count;
        return count;
    }

    bool IsFurtherReload(const Sjis& line) {
        const int code = server::Command::parse(line).code;
        const bool isReload =
            code == static_cast<int>(CommandCode::Reset) || code == static_cast<int>(CommandCode::ResetFile);
        return isReload && m_reloads++ > 0;
    }

    void Line(const Sjis& line) {
        if (line.StartsWith("013 PROOF =") && line.size() == 12) {
            Prove(line.Raw()[11]);
        } else if (line.StartsWith("!") && line.size() >= 3) {
            const auto length = static_cast<std::uint16_t>(static_cast<std::uint8_t>(line.Raw()[1]) << 8 |
                                                           static_cast<std::uint8_t>(line.Raw()[2]));
            const ByteView payload = line.View().subspan(3);
            m_sending = {static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
            m_sending.insert(m_sending.end(), payload.begin(), payload.end());
            m_inStep = false;
        } else {
            Send(line);
        }
    }

    void Prove(char whose) {
        // Once a frame has lied about its length, the server may take what follows for the rest of it: a new challenge
        // might never come, so the proof goes against the challenge there is.
        if (m_inStep && !m_loginChallengeUnused) {
            Send("012 CHALLENGE");
            m_proofPending = whose;
        } else {
            SendProof(whose);
        }
    }

    void SendProof(char whose) {
        const Sjis password = whose == 'T' ? kTeacherPassword : whose == 'P' ? kPupilPassword : Sjis();
        const Sjis stored = whose == 'E' ? Sjis() : EncodePassword(password.empty() ? Sjis("wrong") : password);
        Send("013 PROOF " + *PasswordProof(stored, m_challenge));
    }

    void Send(const Sjis& line) {
        ByteWriter writer(m_sending);
        writer.Be16(static_cast<std::uint32_t>(line.size()));
        writer.Put(line.View());
    }

    /// Every reply that has come, noting each challenge on the way.
    void TakeReplies() {
        std::size_t at = 0;
        while (m_replies.size() - at >= kFrameHeaderSize) {
            const std::size_t length = LoadBe16(m_replies.data() + at);
            // The server never sends a frame that a client cannot take.
            if (length > kMaxFramePayload) {
                std::abort();
            }
            if (m_replies.size() - at < kFrameHeaderSize + length) {
                break;
            }
            std::string_view text = AsChars(ByteView(m_replies.data() + at + kFrameHeaderSize, length));
            at += kFrameHeaderSize + length;
            // Most replies are lists, and these are the only ones that hand out a challenge.
            if (!text.starts_with("019 ") && !text.starts_with("089 ") && !text.starts_with("030 OK ")) {
                continue;
            }
            text = text.substr(0, text.find_first_of(std::string_view("\0\r\n", 3)));
            const std::vector<Sjis> words = Sjis::FromBytes(text).Words();
            if (!words.empty() && words.back().size() == 64) {
                m_challenge = words.back();
            }
        }
        m_replies.erase(m_replies.begin(), m_replies.begin() + static_cast<std::ptrdiff_t>(at));
    }

    /// What the server has sent that the client has not read yet, and the bytes of the client's current line.
    Bytes m_replies;
    Bytes m_sending;
    std::size_t m_given = 0;
    const std::vector<Sjis> m_lines;
    std::size_t m_next = 0;
    int m_reloads = 0;
    Sjis m_challenge;
    bool m_loginChallengeUnused = false;
    /// Whose password a proof sends once the challenge that it asked for has come; 0 for none.
    char m_proofPending = 0;
    /// Whether every frame so far had its true length.
    bool m_inStep = true;
};

/// The client of a renewal: a 004, and its second line once the school's files are back.
class RenewalClient {
public:
    explicit RenewalClient(const std::function<void()>& meanwhile) : m_meanwhile(meanwhile) {}

    FrameChannel::Peer Peer() {
        return {.receive = [this](std::span<std::uint8_t> room) { return Give(room); },
                .send =
                    [this](ByteView bytes) {
                        m_replies.append(AsChars(bytes));
                        return Status();
                    }};
    }
    /// Whether both lines were answered with an OK.
    bool Renewed() const {
        std::size_t oks = 0;
        for (std::size_t at = 0; (at = m_replies.find("030 OK", at)) != std::string::npos; ++at) {
            ++oks;
        }
        return oks == 2;
    }

private:
    std::size_t Give(std::span<std::uint8_t> room) {
        if (m_given == m_sending.size()) {
            m_sending.clear();
            m_given = 0;
            if (m_step == 0) {
                Send("004 RESET");
            } else if (m_step == 1) {
                m_meanwhile();
                Send("011 LOGOUT");
            }
            ++m_step;
        }
        const std::size_t count = std::min(room.size(), m_sending.size() - m_given);
        std::copy_n(m_sending.begin() + static_cast<std::ptrdiff_t>(m_given), count, room.begin());
        m_given += count;
        return count;
    }

    void Send(const Sjis& line) {
        ByteWriter writer(m_sending);
        writer.Be16(static_cast<std::uint32_t>(line.size()));
        writer.Put(line.View());
    }

    const std::function<void()>& m_meanwhile;
    std::string m_replies;
    Bytes m_sending;
    std::size_t m_given = 0;
    int m_step = 0;
};

bool FuzzedSchool::MakeDatabase() {
    FuzzClient teacher({Format("010 CONNECT %d %d %d FUZZPC", kTeacher / 10000, kTeacher / 100 % 100, kTeacher % 100),
                        "420 A HEADNAME004理科GAKN004全校KYOK004理科++++", "310 O 1", "360 A",
                        "HEADTITL004天気KEY1004晴れCAT1004観察++++", "note", "+++"});
    const std::ptrdiff_t before = Count(m_databases);
    m_host->serve_in_process(teacher.Peer(), "127.0.0.1");
    return Count(m_databases) == before + 1;
}

bool FuzzedSchool::Renew(const std::function<void()>& meanwhile) {
    RenewalClient client(meanwhile);
    m_host->serve_in_process(client.Peer(), "127.0.0.1");
    m_passwordsStored.reset();
    return client.Renewed();
}

/// Whether this process fuzzes, rather than running inputs again to weigh them for a merge.
bool g_fuzzes = true;

/// Adds `inputs` to the file that KURALIM_FUZZ_COUNTS names, where scripts/fuzz counts workers side by side (-fork):
/// libFuzzer's own count leaves out those still running when the time is up.
void AddCount(std::size_t inputs) {
    const char* const file = g_fuzzes ? std::getenv("KURALIM_FUZZ_COUNTS") : nullptr;
    const int descriptor = file == nullptr ? -1 : ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        const std::string line = std::to_string(inputs) + "\n";
        [[maybe_unused]] const ssize_t written = ::write(descriptor, line.data(), line.size());
        ::close(descriptor);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        g_fuzzes = g_fuzzes && !std::string_view((*argv)[i]).starts_with("-merge_inner=");
    }
    return 0;
}

// Most of what AddressSanitizer costs here is noting where each block was made and freed, and handing out blocks freed
// so long ago that they are no longer in the cache. Where a block was made or freed is kept to four calls, which may
// end inside the standard library; the stack of a fault itself is whole, and the input that found it, run again with
// ASAN_OPTIONS=malloc_context_size=30, tells the rest. A freed block still waits for 16 MB more to be freed before it
// is handed out again: an input frees 0.6 MB on average, so that is some thirty inputs later.
extern "C" const char* __asan_default_options() {
    return "malloc_context_size=4:quarantine_size_mb=16";
}

// The server keeps its threads and what they hold from one run to the next, so command_fuzzer.options turns the leak
// check after each run off. The one at the exit, after the school has stopped and its threads are gone, still runs.
// A run passes through so much code that libFuzzer's weighing of rare features would take more time than the run
// itself, so the options turn that off as well, and the rereading of the corpus folder each second, which only matters
// to fuzzers that share it. One process serves a few hundred inputs a second, most of them spent in the server's own
// work on its files, so the options run six side by side (-fork=6), each with a school of its own. Workers so would
// go on past an input that hangs or takes too much memory and end without a finding, so the options make those stop
// the run as in one process.
//
// The first byte chooses how the run logs in: bit 0 a pupil rather than a teacher, bit 1 by ID (080) rather than by
// seat (010), bit 2 from another PC rather than the server's own, bit 3 with stored passwords (the teacher's in charge
// of the pupil's class). Each line after it is one frame.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr int kRunsPerRenewal = 100;
    constexpr int kRunsPerLook = 10;
    static auto* const school = new std::optional<FuzzedSchool>;
    static int runs = 0;
    static std::size_t inputs = 0;
    [[maybe_unused]] static const int counted = std::atexit([] { AddCount(inputs); });
    ++inputs;
    if (!school->has_value()) {
        // libFuzzer's timer is set by now.
        kuralim::fuzz::SendAlarmsToThisThread();
        school->emplace();
    } else if (++runs % kRunsPerRenewal == 0 || (runs % kRunsPerLook == 0 && (*school)->HasGrown())) {
        runs = 0;
        // A server that has found its disk full, for one, refuses; a new school starts without that.
        if (!(*school)->Renew()) {
            school->emplace();
        }
    }
    // Registered after the first start, so that the server stops before the statics that it uses are gone.
    [[maybe_unused]] static const int cleanUp = std::atexit([] { school->reset(); });
    const std::uint8_t how = size > 0 ? data[0] : 0;
    const bool isPupil = (how & 1) != 0;
    (*school)->SetPasswords((how & 8) != 0);

    const std::int32_t member = isPupil ? kPupil : kTeacher;
    std::vector<Sjis> lines = {
        (how & 2) != 0 ? Format("080 LOGIN %lu FUZZPC", (*school)->UserId(member))
                       : Format("010 CONNECT %d %d %d FUZZPC", member / 10000, member / 100 % 100, member % 100)};
    for (const Sjis& line : Sjis::FromBytes(Slice({data, size}, 1)).Split('\n')) {
        lines.push_back(line);
    }
    FuzzClient client(std::move(lines));
    (*school)->Host().serve_in_process(client.Peer(), (how & 4) != 0 ? "127.0.0.2" : "127.0.0.1");
    return 0;
}
