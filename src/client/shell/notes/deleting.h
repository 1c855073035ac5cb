#pragma once

#include "base/path.h"
#include "client/shell/link/server_link.h"

// With a `link`, the server is told of each note once it is gone. A symbolic link is removed, never followed.
namespace kuralim::client {

bool DeleteNote(const Path& note, ServerLink* link);

/// Removes a folder with all in it. Stops at the first file that cannot be removed.
bool DeleteFolder(const Path& folder, ServerLink* link);

}  // namespace kuralim::client
