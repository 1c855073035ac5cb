#include "kit/wire_tap.h"

#include <algorithm>

namespace kuralim::kit {

WireTap::WireTap(std::uint16_t target, Sjis from, std::vector<std::string> hidden)
    : m_target(target),
      m_from(std::move(from)),
      m_hidden(std::move(hidden)),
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
        m_pumps.emplace_back([this, &near, &far] { Pass(near, far, false); });
        m_pumps.emplace_back([this, &near, &far] { Pass(far, near, !m_hidden.empty()); });
    }
}

void WireTap::Pass(Socket& from, Socket& to, bool hides) {
    std::uint8_t buffer[4096];
    std::string lines;
    while (const std::size_t size = from.ReceiveSome(buffer).ValueOr(0)) {
        lines.append(AsChars({buffer, size}));
        std::string passed;
        for (std::size_t end; (end = hides ? lines.find("\r\n") : lines.size() - 1) != std::string::npos;) {
            std::string line = lines.substr(0, end + (hides ? 2 : 1));
            lines.erase(0, line.size());
            if (!hides || std::find(m_hidden.begin(), m_hidden.end(), line.substr(0, end)) == m_hidden.end()) {
                passed += line;
            }
        }
        {
            const std::lock_guard guard(m_lock);
            m_captured.append(passed);
        }
        if (!passed.empty() && !to.Send(AsBytes(passed))) {
            break;
        }
    }
    to.Shutdown();
}

}  // namespace kuralim::kit
