#include "server/core/stray_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "base/files.h"
#include "base/native.h"

namespace kuralim::server {
namespace {

namespace fs = std::filesystem;

enum class Depth { FolderOnly, WholeTree };

/// By the time of the last change of status, because a copy carries the date of its source.
bool is_stray(const fs::path& file, std::time_t limit) {
    struct stat about {};
    return file.filename().native().starts_with(native::kReplacementPrefix) && ::lstat(file.c_str(), &about) == 0 &&
           S_ISREG(about.st_mode) && about.st_ctime < limit;
}

void sweep(const fs::path& folder, Depth depth, std::time_t limit, const Event& stop) {
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end && !stop.IsSet();
         entry.increment(error)) {
        std::error_code unknownKind;
        if (is_stray(entry->path(), limit)) {
            RemoveFile(Path::FromUtf8(entry->path().native())).Ignore();
        } else if (depth == Depth::WholeTree && !entry->is_symlink(unknownKind) && entry->is_directory(unknownKind)) {
            sweep(entry->path(), depth, limit, stop);
        }
    }
}

}  // namespace

void remove_stray_files(const Server& server, std::time_t limit) {
    const Config& config = server.config;
    for (const Path& root :
         std::set{config.kuralimPath, config.networkPath, config.noteDataPath, config.homePath, config.spoolPath}) {
        if (!root.empty()) {
            sweep(root.Native(), Depth::WholeTree, limit, server.stop_flag);
        }
    }
    for (const Path& folder : {config.programFolder, config.logDir}) {
        sweep(folder.Native(), Depth::FolderOnly, limit, server.stop_flag);
    }
}

void stray_file_watch(const Server& server) {
    constexpr std::chrono::seconds kDay = std::chrono::hours(24);
    do {
        // Files are stamped by the system's clock, whichever the server goes by.
        remove_stray_files(server, SystemClock().Now() - kDay.count());
    } while (!server.stop_flag.WaitFor(kDay));
}

}  // namespace kuralim::server
