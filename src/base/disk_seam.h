#pragma once

#include <functional>
#include <string>

#include "base/result.h"

namespace kuralim {

enum class DiskStep { Create, Write, Sync, Rename, Remove, MakeFolder };

/// Asked before every step that changes a disk. A failure that it gives takes the step's place.
using DiskGuard = std::function<Status(DiskStep step, const std::string& nativePath)>;

/// Lets a test stand in a full or failing disk, for all threads. An empty guard restores the real one.
void SetDiskGuard(DiskGuard guard);

/// Everything in this layer that changes a disk asks here first.
Status AskDiskGuard(DiskStep step, const std::string& nativePath);

}  // namespace kuralim
