#include "base/disk_seam.h"

#include <atomic>
#include <mutex>

namespace kuralim {
namespace {

struct Seam {
    std::atomic<bool> guarded = false;
    std::recursive_mutex mutex;  // Guards `guard`, which may itself use files.
    DiskGuard guard;
};

Seam& TheSeam() {
    static Seam seam;
    return seam;
}

}  // namespace

void SetDiskGuard(DiskGuard guard) {
    Seam& seam = TheSeam();
    const std::lock_guard lock(seam.mutex);
    seam.guard = std::move(guard);
    seam.guarded = seam.guard != nullptr;
}

Status AskDiskGuard(DiskStep step, const std::string& nativePath) {
    Seam& seam = TheSeam();
    if (!seam.guarded) {
        return {};
    }
    const std::lock_guard lock(seam.mutex);
    return seam.guard ? seam.guard(step, nativePath) : Status();
}

}  // namespace kuralim
