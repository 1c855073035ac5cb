#pragma once

#include <sys/types.h>

#include <vector>

#include "base/locks.h"
#include "base/path.h"

// Every classroom account writes the shared folders as the server's user, so a program left there with set-uid,
// set-gid or execute bits could run as that user on the server's PC.

namespace kuralim::server {

/// A file whose bits were taken, with its mode before and after.
struct BitsTaken {
    Path file;
    mode_t before = 0;
    mode_t after = 0;
};

/// Takes the set-uid, set-gid and execute bits off every file below `folders`; folders keep theirs. Follows no link,
/// and changes the very file whose mode it read, whatever is swapped in meanwhile. A folder it cannot look into, or one
/// nested deeper than any the programs make, is given with both modes zero.
std::vector<BitsTaken> take_run_bits(const std::vector<Path>& folders, const Event& stop);

}  // namespace kuralim::server
