#include "kit/wire_tap.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace kuralim::kit {
namespace {

std::array<Descriptor, 2> WakePipe() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        std::abort();
    }
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

}  // namespace

WireTap::WireTap(std::uint16_t target, Sjis from, std::vector<std::string> hidden)
    : m_target(target),
      m_from(std::move(from)),
      m_hidden(std::move(hidden)),
      m_listener(*Listener::Listen(0, Listener::Reach::Loopback)) {
    auto [read, write] = WakePipe();
    m_wakeRead = std::move(read);
    m_wakeWrite = std::move(write);
    m_pump = std::jthread([this] { Pump(); });
    m_acceptor = std::jthread([this] { Accept(); });
}

WireTap::~WireTap() {
    m_listener.Shutdown();
    m_acceptor.join();
    {
        const std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    Wake();
    m_pump.join();
}

std::string WireTap::Captured() const {
    const std::lock_guard guard(m_lock);
    return m_captured;
}

void WireTap::Wake() {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeWrite.Number(), &byte, 1);
}

void WireTap::Accept() {
    while (Result<Socket> client = m_listener.Accept()) {
        Result<Socket> server = Socket::Connect("127.0.0.1", m_target, std::chrono::seconds(10), m_from);
        if (!server) {
            continue;
        }
        {
            const std::lock_guard guard(m_lock);
            Socket* near = m_sockets.emplace_back(std::make_unique<Socket>(std::move(*client))).get();
            Socket* far = m_sockets.emplace_back(std::make_unique<Socket>(std::move(*server))).get();
            m_streams.push_back({near, far, false});
            m_streams.push_back({far, near, !m_hidden.empty()});
        }
        Wake();
    }
}

void WireTap::Pump() {
    std::vector<Stream*> polled;
    std::vector<pollfd> waits;
    for (;;) {
        polled.clear();
        waits = {{m_wakeRead.Number(), POLLIN, 0}};
        {
            const std::lock_guard guard(m_lock);
            if (m_stopping) {
                return;
            }
            // A deque moves no stream when the acceptor adds one, so the pointers hold while this thread waits.
            for (Stream& stream : m_streams) {
                if (stream.open) {
                    polled.push_back(&stream);
                    waits.push_back({stream.from->Number(), POLLIN, 0});
                }
            }
        }
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            continue;
        }
        if (waits[0].revents != 0) {
            char bytes[64];
            [[maybe_unused]] const ssize_t drained = ::read(m_wakeRead.Number(), bytes, sizeof bytes);
        }
        for (std::size_t index = 0; index < polled.size(); ++index) {
            if (waits[index + 1].revents != 0 && !Pass(*polled[index])) {
                polled[index]->open = false;
                polled[index]->to->Shutdown();
            }
        }
    }
}

bool WireTap::Pass(Stream& stream) {
    std::uint8_t buffer[4096];
    const std::size_t size = stream.from->ReceiveSome(buffer).ValueOr(0);
    if (size == 0) {
        return false;
    }
    std::string& lines = stream.lines;
    lines.append(AsChars({buffer, size}));
    std::string passed;
    for (std::size_t end; (end = stream.hides ? lines.find("\r\n") : lines.size() - 1) != std::string::npos;) {
        std::string line = lines.substr(0, end + (stream.hides ? 2 : 1));
        lines.erase(0, line.size());
        if (!stream.hides || std::find(m_hidden.begin(), m_hidden.end(), line.substr(0, end)) == m_hidden.end()) {
            passed += line;
        }
    }
    {
        const std::lock_guard guard(m_lock);
        m_captured.append(passed);
    }
    return passed.empty() || stream.to->Send(AsBytes(passed));
}

}  // namespace kuralim::kit
