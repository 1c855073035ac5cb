#pragma once

#include <sys/resource.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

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

/// Bounds this process's address space to what it takes now and `room` bytes more while the object lives, so that
/// an allocation of a library beyond that fails as in a real lack of memory. Every thread of the process shares the
/// bound: for a run of its own, or a child.
class ShortAddressSpace {
public:
    /// A sanitizer maps memory of its own for what the program allocates, and ends the program where it finds none.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr bool kWorks = false;
#else
    static constexpr bool kWorks = true;
#endif

    explicit ShortAddressSpace(std::size_t room) {
        if (::getrlimit(RLIMIT_AS, &m_before) != 0) {
            throw std::runtime_error("The address space's limit cannot be read");
        }
        rlimit bound = m_before;
        bound.rlim_cur = static_cast<rlim_t>(Taken() + room);
        if (::setrlimit(RLIMIT_AS, &bound) != 0) {
            throw std::runtime_error("The address space cannot be bounded");
        }
    }
    ~ShortAddressSpace() {
        ::setrlimit(RLIMIT_AS, &m_before);
    }
    ShortAddressSpace(const ShortAddressSpace&) = delete;
    ShortAddressSpace& operator=(const ShortAddressSpace&) = delete;

    /// The address space that the process takes now.
    static std::uint64_t Taken() {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmSize:")) {
                return std::stoull(line.substr(7)) * 1024;
            }
        }
        throw std::runtime_error("The address space taken cannot be read");
    }

private:
    rlimit m_before{};
};

}  // namespace kuralim::kit
