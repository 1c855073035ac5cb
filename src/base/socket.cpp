#include "base/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/native.h"

namespace kuralim {
namespace {

using native::Check;
using native::Retry;

void TurnOn(int socket, int level, int option) {
    const int on = 1;
    ::setsockopt(socket, level, option, &on, sizeof on);
}

Status TransferError() {
    return errno == EAGAIN ? Status::Error(ETIMEDOUT) : Status::LastError();
}

Status BindTo(int socket, int family, const Sjis& from) {
    sockaddr_storage storage{};
    socklen_t size = 0;
    if (family == AF_INET) {
        auto& address = reinterpret_cast<sockaddr_in&>(storage);
        address.sin_family = AF_INET;
        size = ::inet_pton(AF_INET, from.Raw().c_str(), &address.sin_addr) == 1 ? sizeof address : 0;
    } else if (family == AF_INET6) {
        auto& address = reinterpret_cast<sockaddr_in6&>(storage);
        address.sin6_family = AF_INET6;
        size = ::inet_pton(AF_INET6, from.Raw().c_str(), &address.sin6_addr) == 1 ? sizeof address : 0;
    }
    if (size == 0) {
        return Status::Error(EADDRNOTAVAIL);
    }
    return ::bind(socket, reinterpret_cast<sockaddr*>(&storage), size) == 0 ? Status() : Status::LastError();
}

Result<Descriptor> ConnectTo(const addrinfo& address, std::chrono::milliseconds limit, const Sjis& from,
                             const ConnectBreak* breakOff, int breakOffSet) {
    Descriptor socket(::socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.IsOpen()) {
        return Status::LastError();
    }
    if (!from.empty()) {
        if (Status bound = BindTo(socket.Number(), address.ai_family, from); !bound) {
            return bound;
        }
    }
    if (::connect(socket.Number(), address.ai_addr, address.ai_addrlen) != 0 && errno != EINPROGRESS) {
        return Status::LastError();
    }
    int error = ETIMEDOUT;
    socklen_t size = sizeof error;
    // A descriptor of -1 is left out of the wait.
    pollfd watched[] = {{socket.Number(), POLLOUT, 0}, {breakOffSet, POLLIN, 0}};
    if (native::WaitFor(watched, limit)) {
        ::getsockopt(socket.Number(), SOL_SOCKET, SO_ERROR, &error, &size);
    }
    if (breakOff != nullptr && breakOff->IsSet()) {
        return Status::Error(ECONNABORTED);
    }
    if (error != 0) {
        return Status::Error(error);
    }
    ::fcntl(socket.Number(), F_SETFL, 0);
    return socket;
}

}  // namespace

ConnectBreak::ConnectBreak() : m_set(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void ConnectBreak::Set() {
    m_isSet = true;
    const std::uint64_t one = 1;
    // Left unread, it stays readable for every wait. Where it could not be made, only later connections see it.
    if (m_set.IsOpen()) {
        [[maybe_unused]] const ssize_t written = ::write(m_set.Number(), &one, sizeof one);
    }
}

bool ConnectBreak::IsSet() const {
    return m_isSet;
}

Socket::Socket(Descriptor descriptor) : m_descriptor(std::move(descriptor)) {
    TurnOn(Number(), IPPROTO_TCP, TCP_NODELAY);
    // Notices a PC that was switched off without a word.
    TurnOn(Number(), SOL_SOCKET, SO_KEEPALIVE);
}

Result<Socket> Socket::Connect(const Sjis& host, std::uint16_t port, std::chrono::milliseconds limit, const Sjis& from,
                               const ConnectBreak* breakOff) {
    if (breakOff != nullptr && breakOff->IsSet()) {
        return Status::Error(ECONNABORTED);
    }
    addrinfo wanted{};
    wanted.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.Utf8().c_str(), std::to_string(port).c_str(), &wanted, &found) != 0) {
        return Status::Error(EHOSTUNREACH);
    }
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, ::freeaddrinfo);
    Status failure = Status::Error(EHOSTUNREACH);
    const int breakOffSet = breakOff != nullptr ? breakOff->m_set.Number() : -1;
    for (const addrinfo* address = found; address; address = address->ai_next) {
        Result<Descriptor> socket = ConnectTo(*address, limit, from, breakOff, breakOffSet);
        if (socket) {
            return Socket(std::move(*socket));
        }
        // Keeps a server that is switched off apart from a name that is unknown.
        failure = socket.Error().Code() == EHOSTUNREACH ? Status::Error(EHOSTDOWN) : socket.Error();
    }
    return failure;
}

Sjis Socket::PeerAddress() const {
    sockaddr_storage storage{};
    auto* address = reinterpret_cast<sockaddr*>(&storage);
    socklen_t size = sizeof storage;
    char text[NI_MAXHOST] = {};
    if (::getpeername(Number(), address, &size) == 0) {
        ::getnameinfo(address, size, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
    }
    return Sjis::FromUtf8(text);
}

void Socket::SetTimeout(std::chrono::milliseconds limit) {
    const timeval time{limit.count() / 1000, limit.count() % 1000 * 1000};
    ::setsockopt(Number(), SOL_SOCKET, SO_RCVTIMEO, &time, sizeof time);
    ::setsockopt(Number(), SOL_SOCKET, SO_SNDTIMEO, &time, sizeof time);
}

Status Socket::Send(ByteView bytes) {
    while (!bytes.empty()) {
        const ssize_t count = Retry([&] { return ::send(Number(), bytes.data(), bytes.size(), MSG_NOSIGNAL); });
        if (count < 0) {
            return TransferError();
        }
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
    return {};
}

Status Socket::SendAwaiting(ByteView bytes, const std::function<bool()>& awaitRoom) {
    while (!bytes.empty()) {
        const ssize_t count =
            Retry([&] { return ::send(Number(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT); });
        if (count >= 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(count));
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return Status::LastError();
        } else if (!awaitRoom()) {
            return Status::Error(ETIMEDOUT);
        }
    }
    return {};
}

Result<std::size_t> Socket::ReceiveSome(ByteSpan buffer) {
    const ssize_t count = Retry([&] { return ::recv(Number(), buffer.data(), buffer.size(), 0); });
    return count < 0 ? TransferError() : Result(static_cast<std::size_t>(count));
}

Status Socket::Receive(ByteSpan buffer) {
    while (!buffer.empty()) {
        const Result<std::size_t> count = ReceiveSome(buffer);
        if (!count || *count == 0) {
            return count ? Status::Error(ECONNRESET) : count.Error();
        }
        buffer = buffer.subspan(*count);
    }
    return {};
}

bool Socket::WaitReadable(std::chrono::milliseconds limit) const {
    return !IsOpen() || native::WaitFor(Number(), POLLIN, limit);
}

void Socket::Shutdown() {
    ::shutdown(Number(), SHUT_RDWR);
}

Result<Listener> Listener::Listen(std::uint16_t port, Reach reach) {
    Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.IsOpen()) {
        return Status::LastError();
    }
    TurnOn(socket.Number(), SOL_SOCKET, SO_REUSEADDR);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(reach == Reach::Loopback ? INADDR_LOOPBACK : INADDR_ANY);
    if (::bind(socket.Number(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.Number(), SOMAXCONN) != 0) {
        return Status::LastError();
    }
    return Listener(std::move(socket));
}

std::uint16_t Listener::Port() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(m_descriptor.Number(), reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

Result<Socket> Listener::Accept() {
    for (;;) {
        Descriptor socket(::accept4(m_descriptor.Number(), nullptr, nullptr, SOCK_CLOEXEC));
        if (socket.IsOpen()) {
            return Socket(std::move(socket));
        }
        if (errno != EINTR && errno != ECONNABORTED) {
            return Status::LastError();
        }
    }
}

void Listener::Shutdown() {
    ::shutdown(m_descriptor.Number(), SHUT_RDWR);
}

Sjis HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    return Check(::gethostname(name, HOST_NAME_MAX)) ? Sjis::FromUtf8(name) : Sjis("localhost");
}

bool IsOwnPcAddress(const Sjis& address) {
    constexpr std::uint32_t kOwnPc = INADDR_LOOPBACK;
    in_addr v4{};
    if (::inet_pton(AF_INET, address.Raw().c_str(), &v4) == 1) {
        return ntohl(v4.s_addr) == kOwnPc;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, address.Raw().c_str(), &v6) != 1) {
        return false;
    }
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::uint32_t mapped = 0;
        std::memcpy(&mapped, &v6.s6_addr[12], sizeof mapped);
        return ntohl(mapped) == kOwnPc;
    }
    return IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace kuralim
