#pragma once

#include <vector>

#include "formats/board_files.h"
#include "formats/database_files.h"
#include "printing/contents/school_folders.h"

// The notes of one board or database, in the order in which they are printed.

namespace kuralim::printing {

struct ListedNote {
    /// False also for a name that would lead out of its folder.
    bool Exists() const;

    Path path;
    bool hasPlainName = true;
    /// "12" for a parent and "12.3" for its child. A post has neither this nor what follows.
    Sjis recordNumber{};
    Sjis kind{};
    /// With commas between them.
    Sjis keywords{};
};

/// The entries that are not deleted and have a parent that is not. Empty when the page store cannot be read.
std::vector<DatabaseEntry> ReadLiveEntries(const Path& databaseFolder, bool parentsOnly);

std::vector<ListedNote> ListEntryNotes(const std::vector<DatabaseEntry>& entries, const Path& noteFolder);
/// `shortName` must be a plain name.
std::vector<ListedNote> ListPostNotes(const SchoolFolders& folders, const Sjis& shortName);

Path MapPictureFile(const SchoolFolders& folders, const DatabaseInfo& database);
bool HasMapPicture(const SchoolFolders& folders, const DatabaseInfo& database);

/// 0 for a note that is missing or would be refused.
int CountNotePages(const ListedNote& note);

}  // namespace kuralim::printing
