#pragma once

#include <functional>
#include <string>

// Each Report prints one row of the table that scripts/bench shows. A missed target is marked in bold, not a failure.

namespace kuralim::bench {

/// The median time of `runs` calls.
double Milliseconds(const std::function<void()>& work, int runs = 1);

/// The most memory that a process has had resident; 0 means this one.
double PeakMegabytes(int processId = 0);

/// The memory that a process has resident now; 0 means this one.
double ResidentMegabytes(int processId = 0);

/// The bytes that this process has read from files so far.
double MegabytesRead();

/// A figure that must stay at or under `limit`.
void Report(const std::string& figure, double measured, double limit, const std::string& unit);

/// A figure that may be at most `factor` times a baseline measured in the same run.
void ReportAgainst(const std::string& figure, double measured, double factor, const std::string& baselineName,
                   double baseline, const std::string& unit);

/// Ends the benchmark when the work being measured did not happen.
void Require(bool condition, const std::string& what);

}  // namespace kuralim::bench
