#pragma once

#include <cstddef>
#include <vector>

#include "base/path.h"

namespace kuralim::client {

inline constexpr std::size_t kMaxTitleBytes = 38;

/// The first free NOTED00.NTD, NOTED01.NTD, ... in `folder`. Pass `state.editor.OpenNote()` as `reserved`: a new note
/// has no file until the editor saves it.
Path MakeTempNoteName(const Path& folder, const Path& reserved);

/// The names of `folder` below `root`, joined by backslashes.
Sjis PathBelow(const Path& root, const Path& folder);

enum class Transfer {
    Done,
    Failed,    ///< The user has been told.
    DiskFull,  ///< Left to the caller to report.
};

// None of these replaces a file. The target is writable, and appears whole or not at all.
Transfer CopyFileWithMessage(const Path& source, const Path& target);
Transfer MoveFileWithMessage(const Path& source, const Path& target);
/// Also reports a full disk.
bool CopyFileReportAll(const Path& source, const Path& target);

struct NoteEntry {
    Path path;
    Sjis title;
    Sjis author;
    int pageCount = 0;
    Sjis date;  ///< "2026.04.08 09:30", which sorts as text.
};

/// The notes among the files that match `pattern`, in name order. Reads only their headers.
std::vector<NoteEntry> ReadNoteEntries(const Path& folder, const Sjis& pattern = "*");

}  // namespace kuralim::client
