#pragma once

#include <vector>

#include "base/clock.h"
#include "base/path.h"

namespace kuralim::editor {

struct NoteEntry {
    enum class Kind { Parent, Folder, Note };

    Kind kind = Kind::Note;
    Path path;
    /// A note's title, or a folder's name.
    Sjis title;
    int pages = 0;
    LocalTime written;
};

/// The way up, unless `folder` is `root`; then the folders; then the readable notes, newest first.
std::vector<NoteEntry> ListNotes(const Path& folder, const Path& root);

/// A folder's path, shortened to 20 bytes.
Sjis AbbreviatePath(const Path& folder);

}  // namespace kuralim::editor
