#pragma once

#include <QPoint>

#include "pictures/dib.h"

namespace kuralim::pictures {

/// Quarter turns (bits 0-1) and flips (bits 2-3). Where both are combined, the turn comes first.
enum class Turn {
    None = 0,
    Anticlockwise = 1,
    Half = 2,
    Clockwise = 3,
    UpsideDown = 4,
    Mirror = 8,
    BothFlips = 12,
};

/// Nearest-neighbour resampling that keeps depth and colour table, and so key colours and alpha.
/// Empty for a size below 1 or one that cannot be allocated.
Dib StretchDibCopy(const Dib& dib, QSize size);

/// One turn or one flip; empty for Turn::None and for combinations.
Dib RotateDib(const Dib& dib, Turn kind);

/// Any turn code: its quarter turns, then its flips.
Dib TransformDib(Dib dib, Turn code);

/// Composes a transparent picture into an opaque 24-bit one. Pixel (x, y) is laid over pixel `offset` + (x, y) of
/// `background`; where there is none, over `backColor`.
Dib To24BitDib(const Dib& dib, Transparency transparency, Color backColor, const Dib& background = {},
               QPoint offset = {});

}  // namespace kuralim::pictures
