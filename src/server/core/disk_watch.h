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

struct DiskShortage {
    Path folder;
    int limit = 0;  ///< In megabytes.

    /// For the administrator, on standard error.
    Sjis message() const;
};

/// When a watched disk is short of space, sets the disk-full flag and tells which.
std::optional<DiskShortage> check_disks(Server& server);

/// Writes the shortage on standard output, under a heading when it is the server's first.
void print_shortage(const DiskShortage& shortage, bool isFirst);

/// Checks every three minutes until the server stops.
void disk_watch(Server& server);

}  // namespace kuralim::server
