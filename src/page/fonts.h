#pragma once

#include <QFont>

#include "base/sjis.h"

// Files and settings name the ＭＳ faces; the Ume fonts, which have the same cells, draw them.

namespace kuralim::page {

/// Points as the nearest whole pixels, on the screen at 96 dots per inch whatever it is: 12 points are 16 pixels.
constexpr int PixelsOfPoints(int points, int dpi = 96) {
    return (points * dpi + 36) / 72;
}

/// The installed family that draws a face: its substitute, the face itself, or else the gothic. A leading "@" is
/// ignored.
QString FamilyOfFace(const Sjis& face);

QFont FontOfFace(const Sjis& face, int pixelSize);

}  // namespace kuralim::page
