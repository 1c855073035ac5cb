#pragma once

#include <pthread.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/memory_seam.h"

// A sanitizer maps memory of its own for what the program allocates and puts its own operator new in the kit's place.
// gcc tells of it with a macro, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KURALIM_KIT_SANITIZED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KURALIM_KIT_SANITIZED
#endif
#endif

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

/// Bounds a process's address space to what it takes now and `room` bytes more while the object lives, so that an
/// allocation of a library beyond that fails as in a real lack of memory. Every thread of the process shares the
/// bound: for a run of its own, a child, or a program that a test started.
class ShortAddressSpace {
public:
    /// A sanitizer ends the program where it finds no memory for its own.
#ifdef KURALIM_KIT_SANITIZED
    static constexpr bool kWorks = false;
#else
    static constexpr bool kWorks = true;
#endif

    /// Of `process`, this one by default.
    explicit ShortAddressSpace(std::size_t room, pid_t process = 0) : m_process(process) {
        if (::prlimit(m_process, RLIMIT_AS, nullptr, &m_before) != 0) {
            throw std::runtime_error("The address space's limit cannot be read");
        }
        rlimit bound = m_before;
        bound.rlim_cur = static_cast<rlim_t>(Taken(m_process) + room);
        if (::prlimit(m_process, RLIMIT_AS, &bound, nullptr) != 0) {
            throw std::runtime_error("The address space cannot be bounded");
        }
    }
    ~ShortAddressSpace() {
        ::prlimit(m_process, RLIMIT_AS, &m_before, nullptr);
    }
    ShortAddressSpace(const ShortAddressSpace&) = delete;
    ShortAddressSpace& operator=(const ShortAddressSpace&) = delete;

    /// The address space that `process` takes now.
    static std::uint64_t Taken(pid_t process = 0) {
        std::ifstream status(process == 0 ? std::string("/proc/self/status")
                                          : "/proc/" + std::to_string(process) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmSize:")) {
                return std::stoull(line.substr(7)) * 1024;
            }
        }
        throw std::runtime_error("The address space taken cannot be read");
    }

private:
    pid_t m_process;
    rlimit m_before{};
};

/// Makes every allocation of the calling thread after its first `after` throw std::bad_alloc while the object lives,
/// however small: for the steps that a lack of memory may strike between two others, which a bounded address space
/// reaches only by chance. The program's operator new is this kit's own wherever the class is used.
class FailingAllocations {
public:
    /// Sanitizers put an operator new of their own in its place.
    static constexpr bool kWorks = ShortAddressSpace::kWorks;

    /// After `failures` that failed, if given, the thread allocates again: for a loop that the test cannot stop
    /// between two of its steps.
    explicit FailingAllocations(int after, std::optional<int> failures = std::nullopt);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    /// Lets the calling thread allocate again from now on, as from a step that the test watches.
    void End() const;
    /// Whether an allocation has failed.
    bool Struck() const;
    /// How many allocations of the calling thread found their memory since the object was made.
    int Allocated() const;
};

/// Makes the first allocation of at least `bytes` while the object lives throw std::bad_alloc, on whichever thread
/// asks for it, and the `failures - 1` allocations of that thread that come next: for a thread that the test cannot
/// reach otherwise, singled out by a block that only that thread takes. Those go on failing once the object is gone,
/// as the test cannot wait for that thread's end, and they take the place of a FailingAllocations of that thread. One
/// lives at a time.
class FailingLargeAllocation {
public:
    static constexpr bool kWorks = FailingAllocations::kWorks;

    explicit FailingLargeAllocation(std::size_t bytes, int failures = 1);
    ~FailingLargeAllocation();
    FailingLargeAllocation(const FailingLargeAllocation&) = delete;
    FailingLargeAllocation& operator=(const FailingLargeAllocation&) = delete;

    /// Whether that allocation has come.
    bool Struck() const;
};

/// Leaves this process no room for a new thread while the object lives, as where its stack finds no address space.
/// The stacks of threads that have ended are kept for the next ones: a larger one is mapped anew, as in a program
/// whose threads all run. For a run of its own, as ShortAddressSpace. A larger `stack` leaves more room for what
/// the run maps besides, such as a whole start of Qt.
class NoRoomForThreads {
public:
    explicit NoRoomForThreads(std::size_t stack = kStack) {
        pthread_attr_t larger;
        if (::pthread_getattr_default_np(&larger) != 0 || ::pthread_attr_getstacksize(&larger, &m_stackBefore) != 0 ||
            ::pthread_attr_setstacksize(&larger, stack) != 0 || ::pthread_setattr_default_np(&larger) != 0) {
            throw std::runtime_error("The threads' stack cannot be enlarged");
        }
        ::pthread_attr_destroy(&larger);
        m_short.emplace(stack / 4);
    }
    ~NoRoomForThreads() {
        m_short.reset();
        pthread_attr_t before;
        ::pthread_getattr_default_np(&before);
        ::pthread_attr_setstacksize(&before, m_stackBefore);
        ::pthread_setattr_default_np(&before);
        ::pthread_attr_destroy(&before);
    }
    NoRoomForThreads(const NoRoomForThreads&) = delete;
    NoRoomForThreads& operator=(const NoRoomForThreads&) = delete;

private:
    static constexpr std::size_t kStack = std::size_t{16} << 20;

    std::size_t m_stackBefore = 0;
    std::optional<ShortAddressSpace> m_short;
};

}  // namespace kuralim::kit
