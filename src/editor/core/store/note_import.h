#pragma once

#include "editor/core/store/page_files.h"

// From a note file into the page store.
namespace kuralim::editor {

enum class LoadError {
    None,
    ReadOnly,
    CannotOpen,
    NotANote,  ///< Or reading failed.
    Truncated,
    BadLength,
    TooManyPages,
    TooManyWhenAdded,
    TempFile,
    NoMemory,
    PagesMissing,  ///< The last page is not the one that the header promises.
};

struct LoadResult {
    LoadError error = LoadError::None;
    /// The system's reason, for the administrator.
    Status reason{};
    NoteFrontMatter front{};
    /// The number of the last page met, from 1. After Truncated or BadLength, the pages before it are in the store.
    int lastPage = 0;

    bool IsDamaged() const { return error == LoadError::Truncated || error == LoadError::BadLength; }
};

struct ImportOptions {
    /// For a note without fonts of its own.
    NoteFonts fonts{};
    /// Added to the links to pages, for a note that is going to stand behind others.
    int linkOffset = 0;
};

/// Writes the note's pages into an empty store, from its first page on. Does not write the header file.
LoadResult ReadNoteFile(const Path& note, const PageFiles& store, const ImportOptions& options);

/// The same with nothing but the note's plain text, each paragraph behind a ">".
LoadResult ReadNoteAsQuote(const Path& note, const PageFiles& store, const ImportOptions& options);

}  // namespace kuralim::editor
