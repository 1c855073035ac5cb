#pragma once

#include "roster/core/files/school.h"

namespace kuralim::roster {

/// Adds a class's board to the board directory, unless it has one.
Status CreateClassBoard(const School& school, const Sjis& className, int classCode);

/// Empties the boards of the school, the grades and the pupils' classes for the year after `school.year`, into a backup
/// unless that is turned off. Goes on after a failure, and gives the first.
Status RollOverBoards(const School& school, int teacherClass, const LocalTime& now);
/// Whether RollOverBoards keeps last year's posts in BBS.NN, as NOTESYS.INI [Meibo] BBSBackup says.
bool BacksUpBoards(const School& school);
/// Whether there is a BBS.NN of the year before `school.year`, which RollOverBoards deletes.
bool HasOlderBackup(const School& school);

}  // namespace kuralim::roster
