#pragma once

#include <vector>

#include "pictures/color.h"

namespace kuralim::paint {

inline constexpr int kFirstGradation = 16;
inline constexpr int kGradationCount = 28;

/// One of the ready-made gradations: bands in some arrangement, and the colours that they run through.
struct GradationPreset {
    enum class Geometry { Columns, Rows, FromBottomLeft, FromTopLeft, SteepFromTopLeft, Rings, Wedges };

    struct Rgb {
        int red;
        int green;
        int blue;
    };

    /// It begins at the fraction `start` of the bands and runs towards `to` without quite reaching it.
    struct Segment {
        double start;
        Rgb from;
        Rgb to;
    };

    Geometry geometry;
    std::vector<Segment> segments;

    /// The colours of `count` bands, and after them the colour that the last segment runs towards.
    std::vector<pictures::Pixel> BandColors(int count) const;
};

/// Null for a number that is no preset.
const GradationPreset* FindGradationPreset(int number);

}  // namespace kuralim::paint
