#pragma once

#include "roster/core/editing/class_roster.h"

namespace kuralim::roster {

Path NoteDiskFile(char drive);

/// Writes the identity of a saved seat to the disk in that drive, in place of any that is there.
Status WriteNoteDisk(const School& school, const ClassRoster& roster, int seat, char drive);

}  // namespace kuralim::roster
