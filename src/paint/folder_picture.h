#pragma once

#include <QImage>
#include <vector>

#include "formats/desk_settings.h"
#include "paint/paint_options.h"

namespace kuralim::paint {

/// An opaque picture, and the colour that stands for what is not part of it.
struct KeyedPicture {
    QImage image;
    pictures::Color key = pictures::kNoColor;
    /// The colours of the palette it was drawn with. A reduction to 256 colours keeps them, so that strokes look
    /// the same wherever the picture goes.
    std::vector<pictures::Color> palette;
};

/// Writes a picture that is to go into a folder as a new file "KNF" in `folder`: PNG or BMP, reduced as the settings
/// say. The caller copies it and removes it.
Result<Path> SavePictureAs(const KeyedPicture& picture, const Path& folder, const DeskSettings& settings,
                           const PaintOptions& options = {});

}  // namespace kuralim::paint
