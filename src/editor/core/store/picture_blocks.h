#pragma once

#include <QSize>
#include <vector>

#include "formats/note/note.h"
#include "pictures/color.h"

// The form in which a page's pictures go into a note.
namespace kuralim::editor {

/// The settings ImageCompression and ColorCompression.
struct PictureCompression {
    bool toPng = true;
    int colours = 16;
    /// The drawing palette's colours: a reduction to 256 colours keeps those that occur.
    std::vector<pictures::Color> palette;
};

/// A picture object: a metafile as PNG, a BMP as PNG if the settings say so, and all else as it is, including what
/// cannot be decoded.
Result<NotePayload> WritePictureBlock(const Path& file, QSize displaySize, const PictureCompression& compression);

/// The page's drawing. Empty when it cannot be decoded or shows nothing but the paper.
Result<NotePayload> SavePageImage(const Path& file, NoteColour paper, const PictureCompression& compression);

}  // namespace kuralim::editor
