#include "devices/print_server_relay.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/descriptor.h"

namespace kuralim::desktop {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunk = 64 * 1024;
/// The most that the relay holds of what one side sent before it stops reading that side until the other has taken
/// it: a side that sends faster than the other reads would otherwise grow the program without end.
constexpr std::size_t kMostHeld = 16 * kChunk;
/// How long the relay leaves a waiting caller in the queue when the process is out of descriptors: one that frees
/// elsewhere in the program is not told.
constexpr std::chrono::milliseconds kOutOfDescriptorsPause(100);

std::optional<sockaddr_un> AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

Descriptor LocalSocket() {
    return Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

/// Whether `caller` runs as this program's user. The server takes whoever speaks through the relay for that user,
/// and the user's jobs and logins pass through it.
bool IsOurUser(int caller) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(caller, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

/// Follows the server's answers by their HTTP framing, so that only a whole answer pays what a request owes. CUPS asks
/// the server to say "100 Continue" before each answer, and the server sends it apart, as it does an answer's head and
/// its body: one that stops between them still owes the answer, and CUPS waits a minute for it. Bytes that are not
/// HTTP, as past an upgrade of the protocol, cannot be followed: any that flow count as an answer.
class AnswerFraming {
public:
    /// A request begins with `bytes`; the answer to a HEAD one has no body.
    void Asked(std::string_view bytes) { m_headOnly = bytes.starts_with("HEAD "); }
    /// Takes what the server sent next. True when it ends a whole answer, or cannot be followed.
    bool Take(std::string_view bytes);

private:
    enum class Part { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, UntilClose, Unknown };
    /// Where the head in m_line leads; true when it is the whole answer.
    bool EndHead();
    /// Moves up to the end of a line into m_line. True once it holds the whole line.
    bool TakeLine(std::string_view& bytes);
    /// Takes up to m_left bytes. True once there are none left.
    bool TakeCounted(std::string_view& bytes);

    /// A head or line past kLongestHead: where the answer ends is the server's to say by hanging up.
    void TooLong();

    /// Longer heads and lines than any server sends; past this the bytes are not followed.
    static constexpr std::size_t kLongestHead = 64 * 1024;

    Part m_part = Part::Head;
    /// The head, or the line of a chunk's size or of the trailer, as far as it has come.
    std::string m_line;
    std::uint64_t m_left = 0;
    bool m_headOnly = false;
};

/// A body's or a chunk's length, digits alone in `base`, or nothing when it is not one or would be past any that
/// a server could send.
std::optional<std::uint64_t> LengthIn(std::string_view digits, int base) {
    // Short of overflowing in either base.
    constexpr std::size_t kMostDigits = 15;
    const auto isDigit = [base](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0 ||
               (base == 16 && std::isxdigit(static_cast<unsigned char>(c)) != 0);
    };
    if (digits.empty() || digits.size() > kMostDigits || !std::all_of(digits.begin(), digits.end(), isDigit)) {
        return std::nullopt;
    }
    return std::strtoull(std::string(digits).c_str(), nullptr, base);
}

bool AnswerFraming::Take(std::string_view bytes) {
    bool whole = false;
    while (!bytes.empty()) {
        switch (m_part) {
        case Part::Unknown: return true;
        case Part::UntilClose: return false;
        case Part::Head: {
            whole = false;
            constexpr std::string_view kProtocol = "HTTP/";
            const std::size_t before = m_line.size();
            const std::size_t looked = std::min(bytes.size(), kLongestHead);
            m_line.append(bytes.substr(0, looked));
            if (!m_line.starts_with(kProtocol.substr(0, std::min(m_line.size(), kProtocol.size())))) {
                m_part = Part::Unknown;
                return true;
            }
            const std::size_t end = m_line.find("\r\n\r\n", before >= 3 ? before - 3 : 0);
            if (end == std::string::npos) {
                if (m_line.size() > kLongestHead) {
                    TooLong();
                    return false;
                }
                bytes.remove_prefix(looked);
                break;
            }
            bytes.remove_prefix(end + 4 - before);
            m_line.resize(end + 4);
            whole = EndHead();
            m_line.clear();
            break;
        }
        case Part::Body:
            if (TakeCounted(bytes)) {
                m_part = Part::Head;
                whole = true;
            }
            break;
        case Part::ChunkSize:
            if (TakeLine(bytes)) {
                // Its size, then perhaps extensions after ';'.
                const std::string_view line = m_line;
                const std::optional<std::uint64_t> size = LengthIn(line.substr(0, line.find_first_of("; \t\r\n")), 16);
                m_left = size.value_or(0);
                m_part = !size ? Part::UntilClose : m_left == 0 ? Part::Trailer : Part::ChunkData;
                m_line.clear();
            }
            break;
        case Part::ChunkData:
            if (TakeCounted(bytes)) {
                m_part = Part::ChunkEnd;
                m_left = 2;
            }
            break;
        case Part::ChunkEnd:
            if (TakeCounted(bytes)) {
                m_part = Part::ChunkSize;
            }
            break;
        case Part::Trailer:
            if (TakeLine(bytes)) {
                if (m_line == "\r\n" || m_line == "\n") {
                    m_part = Part::Head;
                    whole = true;
                }
                m_line.clear();
            }
            break;
        }
        if (m_part == Part::Unknown) {
            return true;
        }
    }
    return whole;
}

bool AnswerFraming::EndHead() {
    const std::string_view head = m_line;
    // "HTTP/1.1 200 OK": three digits after the version.
    const std::size_t space = head.find(' ');
    int status = 0;
    for (std::size_t index = space + 1; space != std::string_view::npos && index < space + 4; ++index) {
        const char digit = index < head.size() ? head[index] : ' ';
        status = digit >= '0' && digit <= '9' ? status * 10 + (digit - '0') : -1000;
    }
    if (status == 101 || status < 100) {
        // Switched to another protocol, or no answer of HTTP's.
        m_part = Part::Unknown;
        return true;
    }
    if (status < 200) {
        // Told to go on: the answer itself follows.
        return false;
    }
    if (std::exchange(m_headOnly, false) || status == 204 || status == 304) {
        return true;
    }
    std::optional<std::uint64_t> length;
    bool lengthUnclear = false;
    for (std::size_t start = head.find("\r\n") + 2; start < head.size();) {
        const std::size_t end = head.find("\r\n", start);
        std::string field(head.substr(start, end - start));
        start = end + 2;
        std::transform(field.begin(), field.end(), field.begin(), [](unsigned char c) { return std::tolower(c); });
        const std::size_t colon = field.find(':');
        const std::string_view name = std::string_view(field).substr(0, colon);
        const std::string_view value =
            colon == std::string::npos ? std::string_view() : std::string_view(field).substr(colon + 1);
        if (name == "transfer-encoding" && value.find("chunked") != std::string_view::npos) {
            m_part = Part::ChunkSize;
            return false;
        }
        if (name == "content-length") {
            // One that is not a number, or two that differ, leave the end of the body to the server's hanging up.
            const std::size_t first = value.find_first_not_of(" \t");
            const std::size_t last = value.find_last_not_of(" \t");
            const std::optional<std::uint64_t> given =
                first == std::string_view::npos ? std::nullopt : LengthIn(value.substr(first, last + 1 - first), 10);
            lengthUnclear = lengthUnclear || !given || (length && *length != *given);
            length = given;
        }
    }
    if (!length || lengthUnclear) {
        // The body runs until the server hangs up.
        m_part = Part::UntilClose;
        return false;
    }
    m_left = *length;
    m_part = m_left == 0 ? Part::Head : Part::Body;
    return m_left == 0;
}

bool AnswerFraming::TakeLine(std::string_view& bytes) {
    const std::size_t end = bytes.find('\n');
    const std::size_t taken = end == std::string_view::npos ? bytes.size() : end + 1;
    m_line.append(bytes.substr(0, std::min(taken, kLongestHead + 1)));
    bytes.remove_prefix(taken);
    if (m_line.size() > kLongestHead) {
        TooLong();
        return false;
    }
    return end != std::string_view::npos;
}

void AnswerFraming::TooLong() {
    m_part = Part::UntilClose;
    m_line.clear();
    m_line.shrink_to_fit();
}

bool AnswerFraming::TakeCounted(std::string_view& bytes) {
    const std::size_t taken = static_cast<std::size_t>(std::min<std::uint64_t>(m_left, bytes.size()));
    bytes.remove_prefix(taken);
    m_left -= taken;
    return m_left == 0;
}

}  // namespace

/// One of Qt's connections and the relay's own to the server.
struct PrintServerRelay::Pair {
    Descriptor caller;
    Descriptor server;
    /// What each side has sent that the other has not yet taken.
    std::string toServer;
    std::string toCaller;
    /// Since when the server owes a whole answer: since the caller spoke after the server's last one, since the
    /// server last took bytes of the request, or since it last sent kChunk of the answer.
    std::optional<Clock::time_point> owedSince;
    /// What the server has sent of its answer since owedSince was last put off.
    std::size_t answeredSince = 0;
    AnswerFraming answer;
    bool callerDone = false;
    bool serverDone = false;
    /// The server takes no more, as cupsd once it has refused a request by its head: what it has said still goes to
    /// the caller, and the rest of the request nowhere.
    bool serverDeaf = false;
};

namespace {

/// Moves what `from` has sent into `buffer`, until it holds kMostHeld. False once `from` has hung up or failed.
bool Take(int from, std::string& buffer) {
    char chunk[kChunk];
    while (buffer.size() < kMostHeld) {
        const ssize_t read = ::recv(from, chunk, sizeof chunk, 0);
        if (read > 0) {
            buffer.append(chunk, static_cast<std::size_t>(read));
            continue;
        }
        return read < 0 && (errno == EAGAIN || errno == EINTR);
    }
    return true;
}

/// Sends what it can of `buffer` to `to`. False when `to` has failed.
bool Give(int to, std::string& buffer) {
    while (!buffer.empty()) {
        const ssize_t sent = ::send(to, buffer.data(), buffer.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            return errno == EAGAIN || errno == EINTR;
        }
        buffer.erase(0, static_cast<std::size_t>(sent));
    }
    return true;
}

}  // namespace

struct PrintServerRelay::Shared {
    Descriptor listener;
    std::mutex lock;
    /// Guarded by `lock`.
    std::string server;
};

Result<PrintServerRelay*> PrintServerRelay::Start(std::string socket, std::string server,
                                                  std::chrono::milliseconds deadline, std::function<void()> onSilence) {
    const std::optional<sockaddr_un> address = AddressOf(socket);
    Descriptor listener = LocalSocket();
    ::unlink(socket.c_str());
    if (!address || !listener.IsOpen() ||
        ::bind(listener.Number(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        // For this user alone, whatever the umask; nothing can connect before the relay listens.
        ::chmod(socket.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(listener.Number(), SOMAXCONN) != 0) {
        const int error = !address ? ENAMETOOLONG : errno != 0 ? errno : EIO;
        return Status::Error(error, "cannot listen at " + socket + ": " + Status::Error(error).Message());
    }
    const std::string path = socket;
    try {
        return new PrintServerRelay(std::move(socket), std::move(listener), std::move(server), deadline,
                                    std::move(onSilence));
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    // The thread's stack is mapped as it starts, which fails in a program short of address space.
    ::unlink(path.c_str());
    return Status::Error(ENOMEM, "cannot start the relay for " + path);
}

PrintServerRelay::PrintServerRelay(std::string socket, Descriptor listener, std::string server,
                                   std::chrono::milliseconds deadline, std::function<void()> onSilence)
    : m_socket(std::move(socket)), m_deadline(deadline), m_onSilence(std::move(onSilence)), m_shared(new Shared) {
    m_shared->listener = std::move(listener);
    m_shared->server = std::move(server);
    // Never joined, like the relay, which is never destroyed. Named, so that it is known in a list of threads.
    try {
        std::thread relaying([this] { Run(); });
        ::pthread_setname_np(relaying.native_handle(), kThreadName);
        relaying.detach();
    } catch (...) {
        delete m_shared;
        throw;
    }
}

bool PrintServerRelay::ForwardsTo(const std::string& server) const {
    const std::scoped_lock held(m_shared->lock);
    return m_shared->server == server;
}

void PrintServerRelay::Forward(std::string server) {
    const std::scoped_lock held(m_shared->lock);
    m_shared->server = std::move(server);
}

void PrintServerRelay::Run() {
    std::list<Pair> pairs;
    std::vector<pollfd> polled;
    // Set while the process has no descriptor for another caller, who would otherwise wake the relay at once, again
    // and again.
    std::optional<Clock::time_point> acceptAgain;
    for (;;) {
        const Clock::time_point now = Clock::now();
        int wait = -1;
        if (acceptAgain && now >= *acceptAgain) {
            acceptAgain.reset();
        }
        if (acceptAgain) {
            wait = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*acceptAgain - now).count());
        }
        polled.assign(1, pollfd{.fd = acceptAgain ? -1 : m_shared->listener.Number(), .events = POLLIN, .revents = 0});
        for (const Pair& pair : pairs) {
            // A side is read only while the other has taken what it sent. One that is neither read nor written to is
            // left out, so that its hanging up cannot wake the relay again and again meanwhile.
            const auto watched = [](const Descriptor& side, bool read, const std::string& toSide) {
                const short events = static_cast<short>((read ? POLLIN : 0) | (toSide.empty() ? 0 : POLLOUT));
                return pollfd{.fd = events == 0 ? -1 : side.Number(), .events = events, .revents = 0};
            };
            polled.push_back(watched(pair.caller, !pair.callerDone && pair.toServer.size() < kMostHeld, pair.toCaller));
            polled.push_back(pair.serverDone ? pollfd{.fd = -1, .events = 0, .revents = 0}
                                             : watched(pair.server, pair.toCaller.size() < kMostHeld, pair.toServer));
            // A server that has hung up owes nothing, however long its caller takes to read what it sent.
            if (pair.owedSince && !pair.serverDone) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*pair.owedSince + m_deadline - now);
                const int ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
                wait = wait < 0 ? ms : std::min(wait, ms);
            }
        }
        if (::poll(polled.data(), polled.size(), wait) < 0 && errno != EINTR) {
            return;
        }
        const Clock::time_point woken = Clock::now();
        std::size_t index = 1;
        for (auto pair = pairs.begin(); pair != pairs.end(); index += 2) {
            const short fromCaller = polled[index].revents;
            const short fromServer = polled[index + 1].revents;
            constexpr short kReadable = POLLIN | POLLHUP | POLLERR;
            // Not read meanwhile: left to wait by the caller, the server has owed nothing since the relay last looked.
            const bool serverHeldBack = !pair->serverDone && pair->toCaller.size() >= kMostHeld;
            if ((fromCaller & kReadable) != 0 && !pair->callerDone) {
                const std::size_t before = pair->toServer.size();
                pair->callerDone = !Take(pair->caller.Number(), pair->toServer);
                if (pair->toServer.size() > before && !pair->owedSince) {
                    pair->owedSince = woken;
                    pair->answeredSince = 0;
                    pair->answer.Asked(std::string_view(pair->toServer).substr(before));
                }
            }
            if ((fromServer & kReadable) != 0 && !pair->serverDone) {
                const std::size_t before = pair->toCaller.size();
                pair->serverDone = !Take(pair->server.Number(), pair->toCaller);
                // Only a whole answer pays what is owed. A long one that a loaded server sends slowly puts it off at
                // each kChunk of it, a trickle of bytes not at all: sent a byte at a time, an answer would otherwise
                // hold the window thread for as long as the server liked.
                if (pair->toCaller.size() > before) {
                    pair->answeredSince += pair->toCaller.size() - before;
                    if (pair->answer.Take(std::string_view(pair->toCaller).substr(before))) {
                        pair->owedSince.reset();
                        pair->answeredSince = 0;
                    } else if (!pair->owedSince || pair->answeredSince >= kChunk) {
                        pair->owedSince = woken;
                        pair->answeredSince = 0;
                    }
                }
            }
            const std::size_t owed = pair->toServer.size();
            // A server that has stopped reading may have answered already, its answer still unread here: the caller
            // is given it as a connection of its own would give it, and then hung up on as the server hangs up.
            if (!pair->serverDone && !pair->serverDeaf && !Give(pair->server.Number(), pair->toServer)) {
                pair->serverDeaf = true;
            }
            if (pair->serverDeaf) {
                pair->toServer.clear();
            }
            const bool failed = !Give(pair->caller.Number(), pair->toCaller);
            // Taking a long document also counts as speaking: the answer is owed from the last byte taken.
            if (pair->toServer.size() < owed && pair->owedSince && !pair->serverDeaf) {
                pair->owedSince = woken;
                pair->answeredSince = 0;
            }
            // While the caller has yet to take what the server sent, the server is not read, and owes nothing.
            if ((serverHeldBack || pair->toCaller.size() >= kMostHeld) && pair->owedSince) {
                pair->owedSince = woken;
                pair->answeredSince = 0;
            }
            bool finished = failed || pair->callerDone || (pair->serverDone && pair->toCaller.empty());
            const bool waited = pair->owedSince && woken - *pair->owedSince >= m_deadline;
            if (!finished && !pair->serverDone && pair->owedSince && (m_silent || waited)) {
                // Hung up on, CUPS tells Qt that the server did not answer. Told for each request that has held its
                // caller for the whole deadline, which the relay is there to make one for a silent server.
                m_silent = true;
                if (waited) {
                    m_onSilence();
                }
                finished = true;
            }
            if (finished) {
                // Its two descriptors are free for a caller who waits.
                acceptAgain.reset();
            }
            pair = finished ? pairs.erase(pair) : std::next(pair);
        }
        if ((polled[0].revents & POLLIN) != 0 && !Accept(pairs)) {
            acceptAgain = Clock::now() + kOutOfDescriptorsPause;
        }
    }
}

bool PrintServerRelay::Accept(std::list<Pair>& pairs) {
    for (;;) {
        Descriptor caller(::accept4(m_shared->listener.Number(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!caller.IsOpen()) {
            return errno != EMFILE && errno != ENFILE && errno != ENOBUFS && errno != ENOMEM;
        }
        // A server that has gone silent is not asked again until it has answered a question: Qt's request fails at
        // once. Another user of this machine is not let through in this user's name.
        if (m_silent || !IsOurUser(caller.Number())) {
            continue;
        }
        std::string server;
        {
            const std::scoped_lock held(m_shared->lock);
            server = m_shared->server;
        }
        Descriptor upstream = LocalSocket();
        const std::optional<sockaddr_un> address = AddressOf(server);
        // Refused, as the server itself would refuse, when none listens there.
        if (upstream.IsOpen() && address &&
            ::connect(upstream.Number(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
            pairs.push_back(Pair{.caller = std::move(caller), .server = std::move(upstream)});
        }
    }
}

namespace {

/// Whether `name` is one that a relay gives its socket: `prefix` and a process number as the program writes it.
std::optional<pid_t> RelayProcessOf(const std::string& name, const std::string& prefix) {
    const std::string number = name.starts_with(prefix) ? name.substr(prefix.size()) : std::string();
    const bool isNumber = !number.empty() && number.size() <= 9 && number[0] != '0' &&
                          std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
    return isNumber ? std::optional<pid_t>(static_cast<pid_t>(std::stol(number))) : std::nullopt;
}

/// Whether something still listens at the socket `path`, as a program in another process namespace that shares the
/// folder does, whose number means nothing here.
bool IsListenedAt(const std::string& path) {
    const std::optional<sockaddr_un> address = AddressOf(path);
    const Descriptor probe = LocalSocket();
    return !address || !probe.IsOpen() ||
           ::connect(probe.Number(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0 ||
           errno != ECONNREFUSED;
}

}  // namespace

void RemoveLeftRelaySockets(const std::string& folder, const std::string& prefix) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    // Names are looked at and removed within the folder opened, whatever becomes of its path meanwhile.
    const int within = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        const std::optional<pid_t> process = RelayProcessOf(name, prefix);
        struct stat about {};
        // Never a link, nor what another user placed there. A process of another user, which may not be signalled,
        // counts as alive.
        if (process && ::fstatat(within, name.c_str(), &about, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(about.st_mode) &&
            about.st_uid == ::geteuid() && ::kill(*process, 0) != 0 && errno == ESRCH &&
            !IsListenedAt(folder + "/" + name)) {
            ::unlinkat(within, name.c_str(), 0);
        }
    }
    ::closedir(listing);
}

}  // namespace kuralim::desktop
