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
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/descriptor.h"

namespace kuralim::desktop {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunk = 64 * 1024;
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

}  // namespace

/// One of Qt's connections and the relay's own to the server.
struct PrintServerRelay::Pair {
    Descriptor caller;
    Descriptor server;
    /// What each side has sent that the other has not yet taken.
    std::string toServer;
    std::string toCaller;
    /// Since when the server owes an answer: the caller has spoken since the server last did.
    std::optional<Clock::time_point> owedSince;
    bool callerDone = false;
    bool serverDone = false;
};

namespace {

/// Moves what `from` has sent into `buffer`. False once `from` has hung up or failed.
bool Take(int from, std::string& buffer) {
    char chunk[kChunk];
    for (;;) {
        const ssize_t read = ::recv(from, chunk, sizeof chunk, 0);
        if (read > 0) {
            buffer.append(chunk, static_cast<std::size_t>(read));
            continue;
        }
        return read < 0 && (errno == EAGAIN || errno == EINTR);
    }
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
    return new PrintServerRelay(std::move(socket), std::move(listener), std::move(server), deadline,
                                std::move(onSilence));
}

PrintServerRelay::PrintServerRelay(std::string socket, Descriptor listener, std::string server,
                                   std::chrono::milliseconds deadline, std::function<void()> onSilence)
    : m_socket(std::move(socket)), m_deadline(deadline), m_onSilence(std::move(onSilence)), m_shared(new Shared) {
    m_shared->listener = std::move(listener);
    m_shared->server = std::move(server);
    // Never joined, like the relay, which is never destroyed. Named, so that it is known in a list of threads.
    std::thread relaying([this] { Run(); });
    ::pthread_setname_np(relaying.native_handle(), kThreadName);
    relaying.detach();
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
            const auto out = [](const std::string& buffer) { return buffer.empty() ? 0 : POLLOUT; };
            polled.push_back({.fd = pair.caller.Number(),
                              .events = static_cast<short>((pair.callerDone ? 0 : POLLIN) | out(pair.toCaller)),
                              .revents = 0});
            polled.push_back({.fd = pair.serverDone ? -1 : pair.server.Number(),
                              .events = static_cast<short>(POLLIN | out(pair.toServer)),
                              .revents = 0});
            if (pair.owedSince) {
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
            if ((fromCaller & kReadable) != 0 && !pair->callerDone) {
                const std::size_t before = pair->toServer.size();
                pair->callerDone = !Take(pair->caller.Number(), pair->toServer);
                if (pair->toServer.size() > before && !pair->owedSince) {
                    pair->owedSince = woken;
                }
            }
            if ((fromServer & kReadable) != 0 && !pair->serverDone) {
                const std::size_t before = pair->toCaller.size();
                pair->serverDone = !Take(pair->server.Number(), pair->toCaller);
                // A server counts as speaking while its bytes flow.
                if (pair->toCaller.size() > before) {
                    pair->owedSince.reset();
                }
            }
            const std::size_t owed = pair->toServer.size();
            const bool failed = (!pair->serverDone && !Give(pair->server.Number(), pair->toServer)) ||
                                !Give(pair->caller.Number(), pair->toCaller);
            // Taking a long document also counts as speaking: the answer is owed from the last byte taken.
            if (pair->toServer.size() < owed && pair->owedSince) {
                pair->owedSince = woken;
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
