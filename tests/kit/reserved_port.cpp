#include "kit/reserved_port.h"

#include <netinet/in.h>
#include <sys/socket.h>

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

}  // namespace kuralim::kit
