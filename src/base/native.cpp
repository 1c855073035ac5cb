#include "base/native.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

#include "base/clock.h"

namespace kuralim::native {

std::string FolderOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? "." : name.substr(0, std::max<std::size_t>(slash, 1));
}

std::string LeafOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

Result<std::vector<std::string>> ListNames(const std::string& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing) {
        return Status::LastError();
    }
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (!entry) {
            return errno == 0 ? Result(std::move(names)) : Status::LastError();
        }
        if (const std::string_view name = entry->d_name; name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
}

Status CheckNotReadOnly(const std::string& name) {
    struct stat about {};
    const bool readOnly = ::stat(name.c_str(), &about) == 0 && (about.st_mode & 0222) == 0;
    return readOnly ? Status::Error(EACCES) : Status();
}

Status RenameToNew(const std::string& from, const std::string& to) {
    return RenameToNewAt(AT_FDCWD, from, AT_FDCWD, to);
}

Status RenameToNewAt(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    const Status renamed = Check(::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE));
    if (renamed.Code() != EINVAL && renamed.Code() != ENOSYS) {
        return renamed;
    }
    // Some network folders lack the flag; looking first is the best they allow.
    struct stat about {};
    return ::fstatat(toFolder, to.c_str(), &about, AT_SYMLINK_NOFOLLOW) == 0
               ? Status::Error(EEXIST)
               : Check(::renameat(fromFolder, from.c_str(), toFolder, to.c_str()));
}

bool WaitFor(std::span<pollfd> watched, std::chrono::milliseconds limit) {
    const std::int64_t deadline = MonotonicMilliseconds() + std::min<std::int64_t>(limit.count(), INT_MAX);
    return Retry([&] {
               const std::int64_t left = std::max<std::int64_t>(deadline - MonotonicMilliseconds(), 0);
               return ::poll(watched.data(), watched.size(), static_cast<int>(left));
           }) > 0;
}

bool WaitFor(int descriptor, short events, std::chrono::milliseconds limit) {
    pollfd watched{descriptor, events, 0};
    return WaitFor(std::span(&watched, 1), limit);
}

}  // namespace kuralim::native
