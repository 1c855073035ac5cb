#include "server/core/disk_watch.h"

#include <utility>

#include "base/files.h"
#include "formats/admin_paths.h"

namespace kuralim::server {

std::vector<WatchedDisk> measure_disks(const Config& config) {
    constexpr int kMegabyteBits = 20;
    std::vector<WatchedDisk> disks = {{kKuralimPathKey, config.kuralimPath, {}},
                                      {kNetworkPathKey, config.networkPath, {}},
                                      {kSpoolPathKey, config.spoolPath, {}},
                                      {kHomePathKey, config.homePath, {}}};
    std::erase_if(disks, [](const WatchedDisk& disk) { return disk.folder.empty(); });
    for (WatchedDisk& disk : disks) {
        if (const Result<std::uint64_t> bytes = FreeSpace(disk.folder)) {
            disk.freeMegabytes = static_cast<std::int64_t>(*bytes >> kMegabyteBits);
        }
    }
    return disks;
}

Sjis DiskShortage::message() const {
    return Format("%sで指定しているディスクの容量が足りません。\n空き容量を %d Ｍバイト以上にして下さい。", folder,
                  limit);
}

std::optional<DiskShortage> check_disks(Server& server) {
    const int limit = server.config.availableDiskSize;
    for (const WatchedDisk& disk : measure_disks(server.config)) {
        if (disk.freeMegabytes.value_or(limit) < limit) {
            server.disk_full_flag = true;
            return DiskShortage{disk.folder, limit};
        }
    }
    return std::nullopt;
}

void print_shortage(const DiskShortage& shortage, bool isFirst) {
    if (isFirst) {
        console_line("コンピュータ管理者へ");
    }
    console_line(shortage.folder.Text());
    console_line("で指定しているディスクの容量が足りません。");
    console_line(Format("空き容量を%dＭバイト以上にして下さい。", shortage.limit));
}

void disk_watch(Server& server) {
    // A shortage at start-up has stopped the server before the watch begins.
    bool isFirst = true;
    while (!server.stop_flag.WaitFor(std::chrono::minutes(3))) {
        if (const std::optional<DiskShortage> shortage = check_disks(server)) {
            print_shortage(*shortage, std::exchange(isFirst, false));
            admin_message(shortage->message());
        }
    }
}

}  // namespace kuralim::server
