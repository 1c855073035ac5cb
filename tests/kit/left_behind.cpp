#include "kit/left_behind.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

namespace kuralim::kit {

int EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

Descriptor BoundSocket(const Path& path, bool listens) {
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.Native().c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(socket.Number(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    if (listens) {
        EXPECT_EQ(::listen(socket.Number(), 1), 0);
    }
    return socket;
}

}  // namespace kuralim::kit
