#pragma once

#include "editor/core/store/page_files.h"
#include "editor/core/store/picture_blocks.h"

// From the page store into a note file.
namespace kuralim::editor {

struct ExportResult {
    enum class Fault {
        None,
        TempFile,     ///< The note file cannot be created or finished, or a drawing cannot be read.
        PageMissing,  ///< The text file of `page` is gone or damaged.
        PageFailed,
    };

    Fault fault = Fault::None;
    Status reason{};
    /// From 1.
    int page = 0;
};

/// Whether an edited page's text below its edge goes into the note.
enum class PageEdges { Cut, Kept };

/// Writes the pages that the header counts. `target` is replaced as a whole or not at all.
ExportResult WriteNoteFile(const PageFiles& store, ByteView prefix, const NoteFrontMatter& front,
                           const PictureCompression& compression, const Path& target, PageEdges edges);

}  // namespace kuralim::editor
