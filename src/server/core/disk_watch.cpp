#include "server/core/disk_watch.h"

#include "base/files.h"

namespace kuralim::server {

std::vector<WatchedDisk> measure_disks(const Config& config) {
    constexpr int kMegabyteBits = 20;
    std::vector<WatchedDisk> disks = {{"KuralimPath", config.kuralimPath, {}},
                                      {"NetworkPath", config.networkPath, {}},
                                      {"SpoolPath", config.spoolPath, {}},
                                      {"HomePath", config.homePath, {}}};
    std::erase_if(disks, [](const WatchedDisk& disk) { return disk.folder.empty(); });
    for (WatchedDisk& disk : disks) {
        if (const Result<std::uint64_t> bytes = FreeSpace(disk.folder)) {
            disk.freeMegabytes = static_cast<std::int64_t>(*bytes >> kMegabyteBits);
        }
    }
    return disks;
}

std::optional<Sjis> check_disks(Server& server) {
    const int limit = server.config.availableDiskSize;
    for (const WatchedDisk& disk : measure_disks(server.config)) {
        if (disk.freeMegabytes.value_or(limit) < limit) {
            server.disk_full_flag = true;
            return Format("%sで指定しているディスクの容量が足りません。\n空き容量を %d Ｍバイト以上にして下さい。",
                          disk.folder, limit);
        }
    }
    return std::nullopt;
}

void disk_watch(Server& server) {
    while (!server.stop_flag.WaitFor(std::chrono::minutes(3))) {
        if (const std::optional<Sjis> shortage = check_disks(server)) {
            admin_message(*shortage);
        }
    }
}

}  // namespace kuralim::server
