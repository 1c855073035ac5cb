#include "server/core/run_bits.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "base/descriptor.h"
#include "base/native.h"

namespace kuralim::server {
namespace {

constexpr mode_t kRunBits = S_ISUID | S_ISGID | S_IXUSR | S_IXGRP | S_IXOTH;

std::optional<std::vector<std::string>> names_in(int folder) {
    std::vector<std::string> names;
    const int listed = native::Retry([&] { return ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0) {
            ::close(listed);
        }
        return std::nullopt;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (const std::string name = entry->d_name; name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(listing);
    return names;
}

/// Deeper than any folder the programs make; a pupil may nest folders far deeper, and each level holds a descriptor
/// and a frame of the stack.
constexpr int kDeepest = 128;

void take_below(int folder, const std::string& shown, std::vector<BitsTaken>& taken, const Event& stop, int depth) {
    const std::optional<std::vector<std::string>> names =
        depth < kDeepest ? names_in(folder) : std::optional<std::vector<std::string>>();
    if (!names) {
        taken.push_back({Path::FromUtf8(shown), 0, 0});
        return;
    }
    for (const std::string& name : *names) {
        if (stop.IsSet()) {
            return;
        }
        const std::string path = shown + "/" + name;
        // What the descriptor holds is what is changed, even if a pupil puts another file or a link in its place.
        const Descriptor held(
            native::Retry([&] { return ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
        struct stat about {};
        if (!held.IsOpen() || ::fstat(held.Number(), &about) != 0) {
            continue;
        }
        if (S_ISDIR(about.st_mode)) {
            const Descriptor below(native::Retry(
                [&] { return ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
            if (below.IsOpen()) {
                take_below(below.Number(), path, taken, stop, depth + 1);
            } else {
                taken.push_back({Path::FromUtf8(path), 0, 0});
            }
        } else if (S_ISREG(about.st_mode) && (about.st_mode & kRunBits) != 0) {
            const mode_t before = about.st_mode & 07777;
            const mode_t after = before & ~kRunBits;
            const std::string self = "/proc/self/fd/" + std::to_string(held.Number());
            if (::chmod(self.c_str(), after) == 0) {
                taken.push_back({Path::FromUtf8(path), before, after});
            }
        }
    }
}

}  // namespace

std::vector<BitsTaken> take_run_bits(const std::vector<Path>& folders, const Event& stop) {
    std::vector<BitsTaken> taken;
    for (const Path& folder : folders) {
        const std::string name = folder.Native();
        const Descriptor top(native::Retry([&] { return ::open(name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
        if (top.IsOpen()) {
            take_below(top.Number(), name, taken, stop, 0);
        }
    }
    return taken;
}

}  // namespace kuralim::server
