#pragma once

#include "paint/raster/area.h"
#include "paint/raster/gradation_presets.h"

namespace kuralim::paint {

/// Paints the ready-made gradations.
class CGradationFill {
public:
    enum class Shape {
        Rectangle,
        Ellipse,
        /// The area of one colour around the box's top-left corner.
        Outline,
    };

    /// Gives the rectangle painted in: an empty one for an empty box or a number that is no preset.
    static QRect Fill(QImage& image, const QRect& box, int preset, Shape shape);
};

}  // namespace kuralim::paint
