#pragma once

#include "server/core/server.h"

// An upload or a replacement that dies with its process leaves a hidden temporary file, which no listing shows.

namespace kuralim::server {

/// Removes those below the school's folders that were last touched before `limit`. Follows no link.
void remove_stray_files(const Server& server, std::time_t limit);

/// Sweeps at once and then daily until the server stops. Other PCs write into the same folders, so a file must have
/// lain untouched for a day.
void stray_file_watch(const Server& server);

}  // namespace kuralim::server
