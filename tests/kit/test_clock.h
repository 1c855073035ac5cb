#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>

#include "base/path.h"

namespace kuralim::kit {

/// The steady clock that the programs of a test build count their bounds on, as the file that KURALIM_TEST_CLOCK
/// names (base/steady_clock.h). It follows the system's clock until the test stops it, and then moves only when the
/// test moves it on, so that a program's bound passes at once, however slow the machine. Safe from any thread.
class TestClock {
public:
    /// Makes the file, which the clock then owns.
    explicit TestClock(Path file);
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    /// The variable that a program is started with.
    std::pair<std::string, std::string> Variable() const;

    /// Stands still from now on.
    void Stop();
    /// Moves a stopped clock on, and wakes the waits on it.
    void Advance(std::chrono::milliseconds span);
    std::chrono::steady_clock::time_point Now() const;
    /// Until the clock has moved `span` on from now, or `stop` is asked for.
    void Wait(std::chrono::milliseconds span, const std::stop_token& stop) const;

private:
    const Path m_file;
    std::int64_t* m_stands = nullptr;
    mutable std::mutex m_lock;
    mutable std::condition_variable_any m_moved;
};

}  // namespace kuralim::kit
