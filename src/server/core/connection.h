#pragma once

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "formats/frame.h"
#include "server/core/log.h"

namespace kuralim::server {

class ConnectionTable;

/// Socket routines keep their established names, seen in the debug log (readcmd, killsocket); the rest is snake_case.
///
/// One client's frames. Only its session reads, writes and closes it; other threads may kill it.
///
/// What is written waits until the next read or flush, so that a reply and its list leave in one write. After a
/// failure, writes do nothing and reads fail.
class Connection {
public:
    Connection(ConnectionTable& table, log& debugLog, int number, Socket socket, std::time_t now);
    /// For a client in this process, which runs on its session's thread and is seen at `peerAddress`.
    Connection(log& debugLog, FrameChannel::Peer peer, const Sjis& peerAddress);
    ~Connection();

    /// Nothing when the connection is lost. A data frame may be empty; its view lasts until the next read. A line
    /// that has not come within `limit` ends the connection.
    std::optional<Sjis> readcmd(std::optional<std::chrono::milliseconds> limit = {});
    std::optional<ByteView> readdata();

    void writecmd(const Sjis& line);
    /// Leaves out an empty frame, which a client would take for a dead link. `quiet` keeps it out of the debug log.
    void writedata(ByteView payload, bool quiet);
    /// File contents, as frames of at most `frameSize` bytes; never logged.
    void write_file(ByteView data, std::size_t frameSize);
    void flush();

    /// Ends the connection and wakes its session.
    void killsocket();
    /// Whether it was killed or the client has closed it, even if its session has not noticed yet.
    bool is_ending() const;
    /// Waits up to `wait` while the connection stays open; false as soon as the client closes it or it is killed.
    bool stays_open(std::chrono::milliseconds wait) const;
    /// Exempts the connection from the rule of one connection per address.
    void sensei_mode();
    /// Whether a member is logged in on it: only a connection without one is closed when it lasts too long, and counts
    /// against its address's bound. `now` starts the time it has without one.
    void set_logged_in(bool loggedIn, std::time_t now);
    const Sjis& peer_address() const { return m_address; }
    /// Whether the client runs on the server's own PC.
    bool from_own_pc() const { return m_ownPc; }

private:
    friend class ConnectionTable;

    std::optional<ByteView> read_frame(const Sjis& operation, std::optional<std::chrono::milliseconds> limit);
    void check_write(const Status& status);

    /// None for a peer in this process.
    ConnectionTable* const m_table;
    log& m_log;
    const int m_number;
    FrameChannel m_channel;
    const Sjis m_address;
    const bool m_ownPc;
    std::atomic<bool> m_killed = false;
    std::atomic<bool> m_teacherMode = false;
    std::atomic<bool> m_loggedIn = false;
    std::atomic<std::time_t> m_withoutLoginSince;
    /// Ticks of the table: when it was accepted, and when its session last began to wait for the client.
    const std::uint64_t m_opened;
    std::atomic<std::uint64_t> m_silentSince;
    std::atomic<bool> m_spoke = false;
    std::atomic<bool> m_waiting = false;
};

/// The listening socket and the live connections. Safe from any thread once it listens.
class ConnectionTable {
public:
    explicit ConnectionTable(log& debugLog) : m_log(debugLog) {}

    Status bindsocket(std::uint16_t port);
    std::uint16_t port() const { return m_listener->Port(); }

    /// Connections from one address that have no login yet. Behind address translation a whole school may sit at its
    /// login dialogs at once, as in the morning.
    static constexpr int kMostWithoutLogin = 512;

    /// Waits for a client. Without `natUse` an older connection from its address is killed: that PC was restarted.
    /// When its address has `kMostWithoutLogin` connections without a login, the one of them that has been silent
    /// longest is killed, one that has never sent anything first; so whoever holds them open without a word keeps no
    /// classmate out.
    /// `now` tells the time on the server's clock.
    Result<std::unique_ptr<Connection>> accept(bool natUse, const std::function<std::time_t()>& now);

    /// Kills every connection that has had no login since before `deadline`.
    void end_without_login(std::time_t deadline);

    /// Ends accept and kills every connection, also one that is just being accepted.
    void shut_down();

private:
    friend class Connection;

    void closesocket(int number);
    void kill_same_address(const Sjis& address);
    /// Needs m_lock. Kills the longest silent of the address's connections without a login when they are as many as
    /// its bound.
    void make_room(const Sjis& address);
    std::uint64_t tick() { return m_ticks++; }

    log& m_log;
    std::mutex m_lock;  ///< Guards the members below.
    std::optional<Listener> m_listener;
    std::map<int, Connection*> m_connections;
    int m_nextNumber = 0;
    bool m_shutDown = false;
    /// Orders the connections' silences; outside the lock.
    std::atomic<std::uint64_t> m_ticks = 0;
};

}  // namespace kuralim::server
