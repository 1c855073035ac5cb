#pragma once

#include <QColor>
#include <QImage>

#include "base/bytes.h"

namespace kuralim::kit {

Bytes PngOf(const QImage& image);

/// A picture of one colour, which may be translucent.
Bytes SolidPng(int width, int height, const QColor& colour);

/// The smallest rectangle that holds every pixel of `colour`; empty when no pixel has it.
QRect AreaOf(const QImage& image, const QColor& colour);

/// One of the programs' own pictures, such as "mascot/happy", with a transparent ground.
Bytes ArtworkPng(const QString& name, int side);

}  // namespace kuralim::kit
