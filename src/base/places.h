#pragma once

#include <string>

#include "base/path.h"

namespace kuralim {

/// Settings and installed pictures: $KURALIM_HOME, by default the folder of the executable.
Path ProgramFolder();

/// The program that "X.EXE", "x.exe" or "X" means: X, beside the running executable. Any folder in `name` is ignored.
Path SiblingProgram(const Path& name);

/// $TEMP, by default a private folder under $XDG_STATE_HOME, which is made when missing. One TEMP is one PC.
Path TempFolder();

/// Whether `name`, spelt as Path::Native() spells it, is an entry of TEMP itself. Where users share TEMP, another may
/// have put a link, a file or a folder of his under any name there first: so what is written there is for this user
/// alone, made so, never written through a link nor into another's file or folder.
bool IsInTempFolder(const std::string& name);

/// Whether `folder`, made for this user alone when missing and `make`, is a real folder of his that nobody else may
/// write, or may write but put nothing in. Then nobody else may read or write it from now on.
bool TakeOwnFolder(const Path& folder, bool make);

/// The folder `name` in TEMP that this user's programs keep to themselves, such as the windows' registry: made for him
/// alone, or taken if it is a real folder of his that nobody else may write, and from then on closed to others. In a
/// TEMP that users share another may have put a folder of his own or a link there first; then it is a folder in this
/// user's own state folder that stands for that name in that TEMP, so that the programs of this PC still find each
/// other's. Looked at anew at each call; without `make` nothing is made. Empty where neither can be had.
Path OwnTempFolder(const Sjis& name, bool make = true);

/// The folder that stands for a drive: drives/X in OwnTempFolder if that exists, else under the program folder.
Path DriveFolder(char letter);

}  // namespace kuralim
