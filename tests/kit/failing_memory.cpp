#include "kit/failing_memory.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace kuralim::kit {
namespace {

/// Below zero while no object lives.
thread_local int allocationsLeft = -1;
thread_local bool isStruck = false;
thread_local int allocated = 0;
/// Below zero where they are not counted.
thread_local int failuresLeft = -1;

std::atomic<bool> isLargeLive = false;
/// Zero while no FailingLargeAllocation lives, and once its allocation has come.
std::atomic<std::size_t> largeBytes = 0;
std::atomic<int> largeFailures = 0;
std::atomic<bool> isLargeStruck = false;

}  // namespace

FailingAllocations::FailingAllocations(int after, std::optional<int> failures) {
    allocationsLeft = after;
    isStruck = false;
    allocated = 0;
    failuresLeft = failures.value_or(-1);
}

FailingAllocations::~FailingAllocations() {
    allocationsLeft = -1;
}

void FailingAllocations::End() const {
    allocationsLeft = -1;
}

bool FailingAllocations::Struck() const {
    return isStruck;
}

int FailingAllocations::Allocated() const {
    return allocated;
}

FailingLargeAllocation::FailingLargeAllocation(std::size_t bytes, int failures) {
    // A second would take over the first's allocation, and the first's end would disarm the second.
    if (isLargeLive.exchange(true)) {
        throw std::logic_error("One FailingLargeAllocation lives at a time");
    }
    isLargeStruck = false;
    largeFailures = failures;
    largeBytes = bytes;
}

FailingLargeAllocation::~FailingLargeAllocation() {
    largeBytes = 0;
    isLargeLive = false;
}

bool FailingLargeAllocation::Struck() const {
    return isLargeStruck;
}

}  // namespace kuralim::kit

#ifndef KURALIM_KIT_SANITIZED

// The rest of operator new and delete come to these, or to malloc and free.
void* operator new(std::size_t bytes) {
    using kuralim::kit::allocationsLeft;
    if (std::size_t large = kuralim::kit::largeBytes;
        large != 0 && bytes >= large && kuralim::kit::largeBytes.compare_exchange_strong(large, 0)) {
        // Of this thread from now on.
        if (const int more = kuralim::kit::largeFailures - 1; more > 0) {
            allocationsLeft = 0;
            kuralim::kit::failuresLeft = more;
        }
        kuralim::kit::isLargeStruck = true;
        throw std::bad_alloc();
    }
    if (allocationsLeft == 0) {
        kuralim::kit::isStruck = true;
        if (kuralim::kit::failuresLeft > 0 && --kuralim::kit::failuresLeft == 0) {
            allocationsLeft = -1;
        }
        throw std::bad_alloc();
    }
    if (allocationsLeft > 0) {
        --allocationsLeft;
        ++kuralim::kit::allocated;
    }
    if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) {
        return block;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t bytes) {
    return ::operator new(bytes);
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete[](void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

#endif
