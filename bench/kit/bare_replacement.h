#pragma once

#include <vector>

#include "base/path.h"

namespace kuralim::bench {

/// The median time of replacing each file with its own bytes by bare system calls: written beside itself, synced
/// (fdatasync) and renamed over the last, the file replaced let go after the rename. The files take turns, so that the
/// machine's other work weighs on all alike. Leaves the files as they were.
std::vector<double> BareReplacements(const std::vector<Path>& files, int runs = 31);

}  // namespace kuralim::bench
