#pragma once

#include <string_view>

namespace kuralim::server {

/// Tells systemd a change of state, such as "READY=1". Does nothing when the server was not started by it.
void report_status(std::string_view state);

}  // namespace kuralim::server
