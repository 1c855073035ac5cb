#pragma once

#include <vector>

#include "base/path.h"
#include "base/result.h"

// Drive X is the folder or link drives/X under TEMP (mapped at login), else under the program folder, where a link to
// a USB stick serves as floppy or note disk. Letters compare without case.
namespace kuralim::desktop {

enum class DriveState { NotReady, WriteProtected, Ready };

/// Such as "A:\"; `Path` looks up the folder behind it.
Path DriveRoot(char letter);

DriveState StateOfDrive(char letter);
inline bool IsDriveReady(char letter) {
    return StateOfDrive(letter) != DriveState::NotReady;
}

/// The upper-case letters in use, in order. A link whose target is missing is a drive without a disk, and is listed.
std::vector<char> ListDrives();

/// Lets `letter` lead to `folder` on this PC, replacing an earlier mapping.
Status MapDrive(char letter, const Path& folder);
/// Removes the link that `MapDrive` made, and never anything else.
void UnmapDrive(char letter);

}  // namespace kuralim::desktop
