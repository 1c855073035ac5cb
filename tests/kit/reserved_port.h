#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

/// A loopback address other than 127.0.0.1 on which all these ports are free, for a server that must listen on a
/// port of its own such as 995; nothing where this process may not listen on them.
std::optional<std::string> FreeLoopbackAddress(const std::vector<std::uint16_t>& ports);

}  // namespace kuralim::kit
