#pragma once

#include <mutex>
#include <thread>
#include <vector>

#include "base/socket.h"

namespace kuralim::kit {

/// A loopback port that passes every connection on to `target` and keeps all the bytes that go either way, as a capture
/// of the wire would. With `from`, such as 127.0.0.2, the target sees the connections come from that address, as from
/// another PC. With `hidden`, it is a relay that takes each of those lines (without their CR LF) out of what the target
/// says, as one that strips STARTTLS from EHLO would; it then passes the target's bytes on line by line.
class WireTap {
public:
    explicit WireTap(std::uint16_t target, Sjis from = {}, std::vector<std::string> hidden = {});
    ~WireTap();

    std::uint16_t Port() const { return m_listener.Port(); }
    /// What passed so far, both ways, in the order it came.
    std::string Captured() const;

private:
    void Accept();
    void Pass(Socket& from, Socket& to, bool hides);

    const std::uint16_t m_target;
    const Sjis m_from;
    const std::vector<std::string> m_hidden;
    Listener m_listener;
    mutable std::mutex m_lock;  ///< Guards the members below.
    std::string m_captured;
    std::vector<std::unique_ptr<Socket>> m_sockets;
    std::vector<std::jthread> m_pumps;
    std::jthread m_acceptor;
};

}  // namespace kuralim::kit
