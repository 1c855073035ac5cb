#pragma once

#include "kit/failing_memory.h"

namespace kuralim::kit {

/// Refuses the start of Qt's threads of one class while the object lives, as where there is no room for their stacks,
/// and starts every other thread: Qt gives each thread that it starts its object. The test program's own start of
/// threads stands in for the system's for that.
class RefusedThreads {
public:
    /// A sanitizer starts threads through a stand-in of its own, which this one would bypass: then none is refused,
    /// under the same sanitizers as cannot run short of address space.
    static constexpr bool kWorks = ShortAddressSpace::kWorks;

    /// Threads of class `qtClass` (such as "QThreadPoolThread"), none where it is empty: the first `count` of them
    /// while the rest start, or all where it is negative.
    explicit RefusedThreads(const char* qtClass, int count = -1);
    ~RefusedThreads();
    RefusedThreads(const RefusedThreads&) = delete;
    RefusedThreads& operator=(const RefusedThreads&) = delete;
};

}  // namespace kuralim::kit
