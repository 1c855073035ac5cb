#pragma once

#include <QFont>

#include "base/sjis.h"

// Files and settings name the ＭＳ faces; the Ume fonts, which have the same cells, draw them.

namespace kuralim::page {

/// Points as whole pixels at 96 dots per inch, whatever the screen: 12 points are 16 pixels.
constexpr int PixelsOfPoints(int points) {
    return (points * 96 + 36) / 72;
}

/// The installed family that draws a face: its substitute, the face itself, or else the gothic. A leading "@" is
/// ignored.
QString FamilyOfFace(const Sjis& face);

QFont FontOfFace(const Sjis& face, int pixelSize);

}  // namespace kuralim::page
