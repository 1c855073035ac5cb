#pragma once

#include <QImage>
#include <optional>

#include "base/profile.h"
#include "imaging/pictures/color.h"

// A page's drawing as a file in TEMP and as bytes in the note. `settings` is KRDESKCL.INI.
namespace kuralim::editor {

/// Writes the drawing as PNG when `file` ends in ".PNG" and as BMP when it ends in ".BMP"; any other name fails.
/// When `replaced` is a picture with a colour table, the drawing is converted through that.
Status SaveDrawing(const QImage& drawing, const Path& file, const Profile& settings, const Path& replaced = {});

/// Whether the file shows anything but the background colour. Data that is no picture does not; a file that cannot be
/// read, or a picture too large for memory, is a failure, so that nobody drops a drawing for it.
Result<bool> HasDrawing(const Path& file, pictures::Color background);

/// The picture that goes into the note. With `convert` and the ImageCompression setting a BMP file becomes a PNG;
/// everything else stays as it is.
Result<Bytes> SavePageImage(const Path& file, bool convert, const Profile& settings);

}  // namespace kuralim::editor
