#pragma once

#include "base/descriptor.h"
#include "base/path.h"

// What a killed program leaves behind, for the tests of the clean-ups that remove it.
namespace kuralim::kit {

/// The number of a process that has ended.
int EndedProcess();

/// A local socket bound at `path`, listened at when `listens`. Closed, it stays behind as a killed program's does.
Descriptor BoundSocket(const Path& path, bool listens);

}  // namespace kuralim::kit
