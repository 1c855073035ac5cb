#pragma once

#include <functional>
#include <string>

#include "base/process.h"

namespace kuralim::bench {

/// Starts a program with `options`, which put it on a display, and returns when it shows what is waited for. The
/// process is ended afterwards, outside the measured time.
using TimedStart = std::function<Process(const ProcessOptions& options)>;

/// The time of `start` against `factor` times that of a program that only shows an empty window. Both run on an X
/// server, as in a classroom.
void ReportStart(const std::string& figure, double factor, const TimedStart& start);

/// The process is killed with the object.
Process Launch(const Path& program, const std::vector<std::string>& arguments, ProcessOptions options);

}  // namespace kuralim::bench
