#pragma once

#include <iosfwd>

#include "base/path.h"

namespace kuralim::gateway {

/// One exchange with the provider without a window, as the server's schedule starts it: sends and receives what the
/// rules let pass, and fetches the rest for a teacher. Failures go to `errors` and the transfer log. Gives the exit
/// code.
int RunExchange(const Path& programFolder, std::ostream& errors);

/// Lets the calling thread give way to the pupils' programs.
void LowerThreadPriority();

}  // namespace kuralim::gateway
