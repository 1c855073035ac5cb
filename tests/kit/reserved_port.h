#pragma once

#include <cstdint>

#include "base/descriptor.h"

namespace kuralim::kit {

/// A free port that no other test gets while this lives. A server with SO_REUSEADDR can listen on it; until one does,
/// connections are refused.
class ReservedPort {
public:
    ReservedPort();
    std::uint16_t Number() const { return m_number; }

private:
    Descriptor m_socket;
    std::uint16_t m_number = 0;
};

}  // namespace kuralim::kit
