#pragma once

#include "base/path.h"

namespace kuralim {

/// Settings and installed pictures: $KURALIM_HOME, by default the folder of the executable.
Path ProgramFolder();

/// The program that "X.EXE", "x.exe" or "X" means: X, beside the running executable. Any folder in `name` is ignored.
Path SiblingProgram(const Path& name);

/// $TEMP, by default a private folder under $XDG_STATE_HOME, which is made when missing. One TEMP is one PC.
Path TempFolder();

/// The folder that stands for a drive: drives/X under TEMP if that exists, else under the program folder.
Path DriveFolder(char letter);

}  // namespace kuralim
