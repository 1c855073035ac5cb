#pragma once

#include <chrono>

namespace kuralim {

/// The steady clock that the bounds of waits for a peer are counted on. In a test build, and only there, a test may
/// stop it and move it on, so that a program's bound passes without being waited out: the variable
/// KURALIM_TEST_CLOCK then names a file whose first eight bytes hold the time it stands at, in nanoseconds of the
/// system's steady clock, or zero while it follows that clock. A file that cannot hold the time, and a time that is not
/// above zero or lies far beyond the system's, leave it on the system's clock. Safe from any thread.
std::chrono::steady_clock::time_point SteadyNow();

/// Whether SteadyNow may jump, as a test moves it: a wait on it must then look at it again now and then.
bool SteadyClockMayJump();

}  // namespace kuralim
