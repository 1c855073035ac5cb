#pragma once

#include <atomic>
#include <cstddef>

#include "base/memory_seam.h"

namespace kuralim::kit {

/// Makes this process short of memory for large blocks while the object lives: the first `after` looks still find
/// theirs, every later one finds none.
class FailingMemory {
public:
    explicit FailingMemory(int after = 0) {
        SetMemoryGuard([this, after](std::size_t) {
            if (m_looks++ < after) {
                return true;
            }
            m_struck = true;
            return false;
        });
    }
    ~FailingMemory() { SetMemoryGuard({}); }
    FailingMemory(const FailingMemory&) = delete;
    FailingMemory& operator=(const FailingMemory&) = delete;

    bool Struck() const { return m_struck; }

private:
    std::atomic<int> m_looks = 0;
    std::atomic<bool> m_struck = false;
};

}  // namespace kuralim::kit
