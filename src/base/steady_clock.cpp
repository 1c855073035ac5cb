#include "base/steady_clock.h"

#ifdef KURALIM_MOVABLE_CLOCK
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#endif

namespace kuralim {

#ifdef KURALIM_MOVABLE_CLOCK
namespace {

// Another process writes the time as this one reads it.
static_assert(std::atomic_ref<std::int64_t>::is_always_lock_free);

/// Beyond this, a bound counted from the time would overflow; the system's steady clock is far short of it.
constexpr std::int64_t kLatest = std::int64_t{1} << 62;

/// The test's clock, mapped for the whole run; nothing without one.
std::int64_t* TestClock() {
    static std::int64_t* const mapped = []() -> std::int64_t* {
        const char* file = std::getenv("KURALIM_TEST_CLOCK");
        if (file == nullptr || *file == '\0') {
            return nullptr;
        }
        // Not held open by a fifo nor taken over by a terminal.
        const int descriptor = ::open(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (descriptor < 0) {
            return nullptr;
        }
        // Only a plain file that holds the whole time: reading beyond the end of a shorter one would kill the program.
        struct stat status {};
        if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_size < static_cast<off_t>(sizeof(std::int64_t))) {
            ::close(descriptor);
            return nullptr;
        }
        void* const map = ::mmap(nullptr, sizeof(std::int64_t), PROT_READ, MAP_SHARED, descriptor, 0);
        ::close(descriptor);
        return map == MAP_FAILED ? nullptr : static_cast<std::int64_t*>(map);
    }();
    return mapped;
}

}  // namespace

std::chrono::steady_clock::time_point SteadyNow() {
    if (std::int64_t* const clock = TestClock()) {
        if (const std::int64_t stands = std::atomic_ref<std::int64_t>(*clock).load(); stands > 0 && stands <= kLatest) {
            return std::chrono::steady_clock::time_point(
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(stands)));
        }
    }
    return std::chrono::steady_clock::now();
}

bool SteadyClockMayJump() {
    return TestClock() != nullptr;
}
#else
std::chrono::steady_clock::time_point SteadyNow() {
    return std::chrono::steady_clock::now();
}

bool SteadyClockMayJump() {
    return false;
}
#endif

}  // namespace kuralim
