#pragma once

#include <QImage>
#include <optional>

#include "base/profile.h"
#include "imaging/pictures/color.h"

// A page's drawing as a file in TEMP. `settings` is KRDESKCL.INI.
namespace kuralim::editor {

/// Writes the drawing as PNG when `file` ends in ".PNG" and as BMP when it ends in ".BMP"; any other name fails.
/// When `replaced` is a picture with a colour table, the drawing is converted through that.
Status SaveDrawing(const QImage& drawing, const Path& file, const Profile& settings, const Path& replaced = {});

}  // namespace kuralim::editor
