#include "kit/wire_tap.h"

namespace kuralim::kit {

WireTap::WireTap(std::uint16_t target, Sjis from)
    : m_target(target),
      m_from(std::move(from)),
      m_listener(*Listener::Listen(0, Listener::Reach::Loopback)),
      m_acceptor([this] { Accept(); }) {}

WireTap::~WireTap() {
    m_listener.Shutdown();
    m_acceptor.join();
    const std::lock_guard guard(m_lock);
    for (const std::unique_ptr<Socket>& socket : m_sockets) {
        socket->Shutdown();
    }
    for (std::jthread& pump : m_pumps) {
        pump.join();
    }
}

std::string WireTap::Captured() const {
    const std::lock_guard guard(m_lock);
    return m_captured;
}

void WireTap::Accept() {
    while (Result<Socket> client = m_listener.Accept()) {
        Result<Socket> server = Socket::Connect("127.0.0.1", m_target, std::chrono::seconds(10), m_from);
        if (!server) {
            continue;
        }
        const std::lock_guard guard(m_lock);
        Socket& near = *m_sockets.emplace_back(std::make_unique<Socket>(std::move(*client)));
        Socket& far = *m_sockets.emplace_back(std::make_unique<Socket>(std::move(*server)));
        m_pumps.emplace_back([this, &near, &far] { Pass(near, far); });
        m_pumps.emplace_back([this, &near, &far] { Pass(far, near); });
    }
}

void WireTap::Pass(Socket& from, Socket& to) {
    std::uint8_t buffer[4096];
    while (const std::size_t size = from.ReceiveSome(buffer).ValueOr(0)) {
        {
            const std::lock_guard guard(m_lock);
            m_captured.append(AsChars({buffer, size}));
        }
        if (!to.Send({buffer, size})) {
            break;
        }
    }
    to.Shutdown();
}

}  // namespace kuralim::kit
