#include "base/descriptor.h"

#include <unistd.h>

namespace kuralim {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        Close();
        m_number = std::exchange(other.m_number, -1);
    }
    return *this;
}

void Descriptor::Close() {
    if (IsOpen()) {
        ::close(std::exchange(m_number, -1));
    }
}

}  // namespace kuralim
