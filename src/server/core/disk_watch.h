#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "server/core/server.h"

namespace kuralim::server {

struct WatchedDisk {
    Sjis key;  ///< The setting that names the folder.
    Path folder;
    std::optional<std::int64_t> freeMegabytes;  ///< Nothing when it cannot be measured.
};

std::vector<WatchedDisk> measure_disks(const Config& config);

/// When a watched disk is short of space, sets the disk-full flag and gives the message for the administrator.
std::optional<Sjis> check_disks(Server& server);

/// Checks every three minutes until the server stops.
void disk_watch(Server& server);

}  // namespace kuralim::server
