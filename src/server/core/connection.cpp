#include "server/core/connection.h"

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <span>
#include <vector>

namespace kuralim::server {
namespace {

Sjis printable(ByteView payload) {
    constexpr std::size_t kShownBytes = 512;
    Bytes shown = ToBytes(Slice(payload, 0, kShownBytes));
    std::replace_if(
        shown.begin(), shown.end(), [](std::uint8_t byte) { return byte < ' '; }, '.');
    return Sjis::FromBytes(shown);
}

std::uint32_t raw_address(const Sjis& dotted) {
    return inet_addr(dotted.Raw().c_str());
}

}  // namespace

Connection::Connection(ConnectionTable& table, log& debugLog, int number, Socket socket, std::time_t now)
    : m_table(&table),
      m_log(debugLog),
      m_number(number),
      m_channel(std::move(socket), FrameChannel::Side::Server),
      m_address(m_channel.Link().PeerAddress()),
      m_ownPc(IsOwnPcAddress(m_address)),
      m_withoutLoginSince(now),
      m_opened(table.tick()),
      m_silentSince(m_opened) {}

Connection::Connection(log& debugLog, FrameChannel::Peer peer, const Sjis& peerAddress)
    : m_table(nullptr),
      m_log(debugLog),
      m_number(-1),
      m_channel(std::move(peer), FrameChannel::Side::Server),
      m_address(peerAddress),
      m_ownPc(IsOwnPcAddress(m_address)),
      m_withoutLoginSince(0),
      m_opened(0),
      m_silentSince(0) {}

Connection::~Connection() {
    flush();
    if (m_table) {
        m_table->closesocket(m_number);
    }
}

std::optional<ByteView> Connection::read_frame(const Sjis& operation, std::optional<std::chrono::milliseconds> limit) {
    // The client's silence begins when it has its answer, however long the server took.
    if (m_table) {
        m_silentSince = m_table->tick();
    }
    m_waiting = true;
    flush();
    if (m_killed) {
        return std::nullopt;
    }
    // A peer in this process never keeps the session waiting, so it has no time limit.
    const Result<ByteView> frame =
        limit && m_table ? m_channel.ReceiveBefore(std::chrono::steady_clock::now() + *limit) : m_channel.Receive();
    m_waiting = false;
    if (frame) {
        m_spoke = true;
        logmsg(m_log, Trace::Socket, LogLevel::Flow, "socket::%s len=%d", operation, frame->size());
        return *frame;
    }
    const int code = frame.Error().Code();
    if (code == ETIMEDOUT) {
        logmsg(m_log, Trace::Socket, LogLevel::Detail, "socket::%s Timeout", operation);
        killsocket();
    } else if (code == EMSGSIZE) {
        logmsg(m_log, Trace::Socket, LogLevel::Error, "socket::%s Length Error hlen=%d bufflen=%d", operation,
               m_channel.AnnouncedLength(), kMaxFramePayload);
    } else {
        logmsg(m_log, Trace::Socket, LogLevel::Detail,
               code == ECONNRESET ? "socket::read Session Close code=%d" : "socket::read Error code=%d", code);
    }
    m_killed = true;
    return std::nullopt;
}

std::optional<Sjis> Connection::readcmd(std::optional<std::chrono::milliseconds> limit) {
    const std::optional<ByteView> frame = read_frame("readcmd", limit);
    if (!frame || frame->empty()) {
        return std::nullopt;
    }
    return Sjis::FromBytes(*frame);
}

std::optional<ByteView> Connection::readdata() {
    return read_frame("readdata", std::nullopt);
}

void Connection::check_write(const Status& status) {
    if (!status) {
        logmsg(m_log, Trace::Socket, LogLevel::Detail, "socket::write Error code=%d", status.Code());
        m_killed = true;
    }
}

void Connection::writecmd(const Sjis& line) {
    if (!m_killed) {
        check_write(m_channel.Queue(line.View()));
        logmsg(m_log, Trace::Socket, LogLevel::Flow, "socket::writecmd len=%d", kFrameHeaderSize + line.size());
    }
}

void Connection::writedata(ByteView payload, bool quiet) {
    if (!quiet && m_log.enabled(Trace::Command, LogLevel::Data)) {
        logmsg(m_log, Trace::Command, LogLevel::Data, "socket::<<< '%s'", printable(payload));
    }
    if (payload.size() > kMaxFramePayload) {
        logmsg(m_log, Trace::Socket, LogLevel::Error, "socket::writedata Length Error len=%d", payload.size());
    } else if (!payload.empty() && !m_killed) {
        check_write(m_channel.Queue(payload));
        logmsg(m_log, Trace::Socket, LogLevel::Flow, "socket::writedata len=%d", kFrameHeaderSize + payload.size());
    }
}

void Connection::write_file(ByteView data, std::size_t frameSize) {
    if (!m_killed) {
        check_write(m_channel.QueueData(data, frameSize));
    }
}

void Connection::flush() {
    if (!m_killed) {
        check_write(m_channel.Flush());
    }
}

void Connection::killsocket() {
    m_killed = true;
    m_channel.Link().Shutdown();
    logmsg(m_log, Trace::Socket, LogLevel::Flow, "socket::killsocket %d", m_number);
}

bool Connection::is_ending() const {
    pollfd watch = {m_channel.Link().Number(), POLLRDHUP, 0};
    return m_killed || poll(&watch, 1, 0) > 0;
}

bool Connection::stays_open(std::chrono::milliseconds wait) const {
    if (m_killed) {
        return false;
    }
    // Only the end is watched: a client that sends meanwhile is read once the wait is over.
    pollfd watch = {m_channel.Link().Number(), POLLRDHUP, 0};
    const auto limit = static_cast<int>(std::clamp<std::int64_t>(wait.count(), 0, INT32_MAX));
    // An interruption counts as time passed; the caller waits the rest.
    return poll(&watch, 1, limit) <= 0 && !m_killed;
}

void Connection::sensei_mode() {
    m_teacherMode = true;
    logmsg(m_log, Trace::Socket, LogLevel::Flow, "socket::sensei_mode %d", m_number);
}

void Connection::set_logged_in(bool loggedIn, std::time_t now) {
    if (!loggedIn) {
        m_withoutLoginSince = now;
    }
    m_loggedIn = loggedIn;
}

Status ConnectionTable::bindsocket(std::uint16_t port) {
    Result<Listener> listener = Listener::Listen(port);
    if (!listener) {
        console_error(Format("bind() failed with error %d", listener.Error().Code()));
        return listener.Error();
    }
    const std::lock_guard guard(m_lock);
    m_listener = std::move(*listener);
    logmsg(m_log, Trace::Socket, LogLevel::Flow, "socket::bindsocket");
    return {};
}

Result<std::unique_ptr<Connection>> ConnectionTable::accept(bool natUse, const std::function<std::time_t()>& now) {
    while (true) {
        Result<Socket> socket = m_listener->Accept();
        if (!socket) {
            logmsg(m_log, Trace::Socket, LogLevel::Flow, "socket::accept INVALID_SOCKET %d", socket.Error().Code());
            return socket.Error();
        }
        // Before the lock: one given up for a lack of memory takes itself out of the table, under the lock.
        std::unique_ptr<Connection> connection;
        const std::lock_guard guard(m_lock);
        if (m_shutDown) {
            return Status::Error(ESHUTDOWN);
        }
        make_room(socket->PeerAddress());
        const int number = m_nextNumber;
        m_nextNumber = number == INT32_MAX ? 0 : number + 1;
        connection = std::make_unique<Connection>(*this, m_log, number, std::move(*socket), now());
        if (!natUse) {
            kill_same_address(connection->m_address);
        }
        m_connections[number] = connection.get();
        logmsg(m_log, Trace::Socket, LogLevel::Flow, "socket::accept sbtl[%d]= soket:%d ip=%08x", number,
               connection->m_channel.Link().Number(), raw_address(connection->m_address));
        return connection;
    }
}

void ConnectionTable::make_room(const Sjis& address) {
    std::vector<Connection*> waiting;
    for (const auto& [number, each] : m_connections) {
        if (each->m_address == address && !each->m_loggedIn && !each->is_ending()) {
            waiting.push_back(each);
        }
    }
    const auto excess = static_cast<std::ptrdiff_t>(waiting.size()) - kMostWithoutLogin + 1;
    if (excess <= 0) {
        return;
    }
    // A client that has said nothing yet goes before one whose pupil is choosing a seat, and one that waits for the
    // server's answer goes last.
    const auto silence = [](const Connection* each) {
        const int stage = !each->m_spoke ? 0 : each->m_waiting ? 1 : 2;
        return std::pair(stage, stage == 0 ? each->m_opened : each->m_silentSince.load());
    };
    std::ranges::partial_sort(waiting, waiting.begin() + excess, {}, silence);
    for (Connection* each : std::span(waiting).first(static_cast<std::size_t>(excess))) {
        logmsg(m_log, Trace::Socket, LogLevel::Flow, "socket::accept silent %d", each->m_number);
        each->killsocket();
    }
}

void ConnectionTable::end_without_login(std::time_t deadline) {
    const std::lock_guard guard(m_lock);
    for (const auto& [number, connection] : m_connections) {
        if (!connection->m_loggedIn && !connection->m_killed && connection->m_withoutLoginSince < deadline) {
            logmsg(m_log, Trace::Socket, LogLevel::Flow, "socket::no login %d", number);
            connection->killsocket();
        }
    }
}

void ConnectionTable::kill_same_address(const Sjis& address) {
    const auto oldest = std::find_if(m_connections.begin(), m_connections.end(),
                                     [&](const auto& entry) { return entry.second->m_address == address; });
    if (oldest != m_connections.end() && !oldest->second->m_teacherMode) {
        logmsg(m_log, Trace::Socket, LogLevel::Flow, "socket::accept kill %08x", raw_address(address));
        oldest->second->killsocket();
        m_connections.erase(oldest);
    }
}

void ConnectionTable::closesocket(int number) {
    const std::lock_guard guard(m_lock);
    m_connections.erase(number);
    logmsg(m_log, Trace::Socket, LogLevel::Flow, "socket::closesocket %d", number);
}

void ConnectionTable::shut_down() {
    const std::lock_guard guard(m_lock);
    m_shutDown = true;
    if (m_listener) {
        m_listener->Shutdown();
    }
    for (const auto& [number, connection] : m_connections) {
        connection->killsocket();
    }
}

}  // namespace kuralim::server
