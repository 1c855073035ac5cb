#include "kit/unanswering_host.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/format.h"
#include "kit/waiting.h"

namespace kuralim::kit {

UnansweringHost::UnansweringHost() : m_listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    socklen_t length = sizeof address;
    // A queue of none holds one.
    if (::bind(m_listener.Number(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listener.Number(), 0) != 0 ||
        ::getsockname(m_listener.Number(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "no listener";
        return;
    }
    m_port = ntohs(address.sin_port);
    Result<Socket> queued = Socket::Connect("127.0.0.1", m_port);
    // The connection is made at this end before it is queued at the other; one that came between would be answered.
    pollfd waiting{m_listener.Number(), POLLIN, 0};
    if (!queued || ::poll(&waiting, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())) != 1) {
        ADD_FAILURE() << "the queue was not filled";
        return;
    }
    m_queued = std::move(*queued);
}

bool UnansweringHost::IsBeingConnectedTo() const {
    std::ifstream table("/proc/net/tcp");
    const std::string remote = Format("0100007F:%04X", m_port).Utf8();
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string number, local, peer, state;
        fields >> number >> local >> peer >> state;
        // Its first packet sent, no answer yet.
        constexpr char kSynSent[] = "02";
        if (peer == remote && state == kSynSent) {
            return true;
        }
    }
    return false;
}

}  // namespace kuralim::kit
