#include "kit/reserved_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <stdexcept>

namespace kuralim::kit {

ReservedPort::ReservedPort() : m_socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const int on = 1;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    socklen_t size = sizeof address;
    auto* name = reinterpret_cast<sockaddr*>(&address);
    if (setsockopt(m_socket.Number(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(m_socket.Number(), name, size) != 0 || getsockname(m_socket.Number(), name, &size) != 0) {
        throw std::runtime_error("cannot reserve a port");
    }
    m_number = ntohs(address.sin_port);
}

std::optional<std::string> FreeLoopbackAddress(const std::vector<std::uint16_t>& ports) {
    std::mt19937 random(std::random_device{}());
    for (int tries = 0; tries < 20; ++tries) {
        const std::string address =
            "127.83." + std::to_string(random() % 256) + "." + std::to_string(random() % 254 + 1);
        bool isFree = true;
        for (const std::uint16_t port : ports) {
            const Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            const int on = 1;
            sockaddr_in name = {};
            name.sin_family = AF_INET;
            name.sin_port = htons(port);
            ::inet_pton(AF_INET, address.c_str(), &name.sin_addr);
            setsockopt(socket.Number(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            if (bind(socket.Number(), reinterpret_cast<sockaddr*>(&name), sizeof name) != 0) {
                if (errno == EACCES || errno == EPERM) {
                    return std::nullopt;
                }
                isFree = false;
            }
        }
        if (isFree) {
            return address;
        }
    }
    return std::nullopt;
}

}  // namespace kuralim::kit
