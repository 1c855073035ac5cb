#pragma once

#include <vector>

#include "base/path.h"

namespace kuralim {

/// The folders that every classroom account may write, as this computer reaches them: NetworkPath and NoteDataPath
/// of the paths file (AdminPaths) and of KRDESKCL.INI beside the program, and the everyone's folder.
std::vector<Path> FindSharedFolders(const Path& programFolder);

/// Has every later read below those folders opened as OpenBeneath does (SetSharedFolders), so that what a teacher's
/// program prints, publishes, shows or sends never carries a file that a pupil's link there leads to.
void GuardSharedFolders(const Path& programFolder);

}  // namespace kuralim
