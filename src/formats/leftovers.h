#pragma once

#include <vector>

#include "base/path.h"
#include "base/result.h"

// Notes that an editor left behind on this PC. The latest lies in TEMP itself; the next editor moves it into a
// numbered sub-folder before it starts its own work there. See docs/editor-files.md.
namespace kuralim {

enum class LeftoverKind {
    UnsavedNote,  ///< A whole note that could not be copied to the server.
    WorkingCopy,  ///< The pages of an editor that ended without saving.
};

struct Leftover {
    LeftoverKind kind = LeftoverKind::UnsavedNote;
    Path folder;

    /// The unsaved note. `KRWRITE -R` makes it from a working copy.
    Path NoteFile() const;
    /// The author's LOGIN.DAT as it was; may be missing.
    Path SessionFile() const;
    /// The note header of a working copy.
    Path HeaderFile() const;
};

/// Oldest first. While an editor runs, its own pages count as the last one.
std::vector<Leftover> FindLeftovers(const Path& tempFolder);

/// Moves the leftover that lies in TEMP itself, if there is one, into a sub-folder.
Status SetLeftoverAside(const Path& tempFolder);

/// For a leftover that has been stored, or that its author no longer wants.
void DeleteLeftover(const Leftover& leftover);

/// The editor's files in `folder`: those named "KN", a letter and four hexadecimal digits, with any extension.
std::vector<Path> ListEditorFiles(const Path& folder);

}  // namespace kuralim
