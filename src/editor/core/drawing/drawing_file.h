#pragma once

#include <QImage>
#include <optional>
#include <span>

#include "formats/desk_settings.h"
#include "pictures/color.h"

// A page's drawing as a file in TEMP. `settings` is KRDESKCL.INI.
namespace kuralim::editor {

/// Covers `drawing` with the file's picture, tiled, or with plain paper when there is none or it cannot be decoded.
void LoadDrawing(QImage& drawing, const Path& file, pictures::Color paper);

/// Writes the drawing as PNG when `file` ends in ".PNG" and as BMP when it ends in ".BMP"; any other name fails.
/// When `replaced` is a picture with a colour table, the drawing is converted through that. A reduction to 256 colours
/// keeps the colours of the drawing `palette` exactly.
Status SaveDrawing(const QImage& drawing, const Path& file, const DeskSettings::Editer& settings,
                   std::span<const pictures::Color> palette, const Path& replaced = {});

}  // namespace kuralim::editor
