#include "base/memory_seam.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace kuralim {
namespace {

struct Seam {
    std::atomic<bool> guarded = false;
    std::mutex mutex;
    MemoryGuard guard;
};

Seam& TheSeam() {
    static Seam seam;
    return seam;
}

/// Keeps the compiler from leaving out a block that is taken only to be given back.
void* volatile lastBlock = nullptr;

}  // namespace

void SetMemoryGuard(MemoryGuard guard) {
    Seam& seam = TheSeam();
    const std::lock_guard lock(seam.mutex);
    seam.guard = std::move(guard);
    seam.guarded = seam.guard != nullptr;
}

bool HasMemoryFor(std::size_t bytes) {
    Seam& seam = TheSeam();
    if (seam.guarded) {
        const std::lock_guard lock(seam.mutex);
        if (seam.guard && !seam.guard(bytes)) {
            return false;
        }
    }
    void* block = std::malloc(bytes);
    lastBlock = block;
    std::free(block);
    return block != nullptr;
}

}  // namespace kuralim
