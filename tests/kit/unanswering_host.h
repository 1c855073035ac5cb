#pragma once

#include <cstdint>

#include "base/descriptor.h"
#include "base/socket.h"

namespace kuralim::kit {

/// A host on loopback that never answers a connection, as one that drops its first packet: a listener whose queue
/// of connections not yet taken is full, so that the system drops that packet of every further one, and the one
/// connecting sends it again and again for minutes.
class UnansweringHost {
public:
    UnansweringHost();
    std::uint16_t Port() const { return m_port; }
    /// Whether a connection from this PC waits for this host's answer now.
    bool IsBeingConnectedTo() const;

private:
    Descriptor m_listener;
    std::uint16_t m_port = 0;
    /// Fills the queue.
    Socket m_queued;
};

}  // namespace kuralim::kit
