#pragma once

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/descriptor.h"
#include "base/socket.h"

namespace kuralim::kit {

/// A loopback port that passes every connection on to `target` and keeps all the bytes that go either way, as a capture
/// of the wire would. With `from`, such as 127.0.0.2, the target sees the connections come from that address, as from
/// another PC. With `hidden`, it is a relay that takes each of those lines (without their CR LF) out of what the target
/// says, as one that strips STARTTLS from EHLO would; it then passes the target's bytes on line by line.
/// Its two threads start with it, so that a test may start a child from Qt after it (see kit/qt/pdf_sheets.h).
class WireTap {
public:
    explicit WireTap(std::uint16_t target, Sjis from = {}, std::vector<std::string> hidden = {});
    ~WireTap();

    std::uint16_t Port() const { return m_listener.Port(); }
    /// What passed so far, both ways, in the order it came.
    std::string Captured() const;

private:
    /// One way of one connection.
    struct Stream {
        Socket* from;
        Socket* to;
        bool hides;
        std::string lines;
        bool open = true;
    };

    void Accept();
    void Pump();
    /// False when the stream has ended.
    bool Pass(Stream& stream);
    void Wake();

    const std::uint16_t m_target;
    const Sjis m_from;
    const std::vector<std::string> m_hidden;
    Listener m_listener;
    Descriptor m_wakeRead;
    Descriptor m_wakeWrite;
    mutable std::mutex m_lock;  ///< Guards the members below.
    std::string m_captured;
    std::vector<std::unique_ptr<Socket>> m_sockets;
    std::deque<Stream> m_streams;
    bool m_stopping = false;
    std::jthread m_pump;
    std::jthread m_acceptor;
};

}  // namespace kuralim::kit
