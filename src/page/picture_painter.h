#pragma once

#include <QImage>

#include "page/scaling.h"
#include "pictures/picture.h"

class QPainter;

// Draws pictures into a page. However large a place is, nothing larger than the picture or the page is allocated.

namespace kuralim::page {

/// Stretches smoothly, also when shrinking a lot. False, and nothing drawn, where there is no memory for the copy that
/// shrinking takes.
bool DrawStretched(QPainter& painter, const QImage& image, const QRect& place);

/// Draws `image`, the part `frame` of a picture's `screen`, where it falls when the screen fills `place`; nothing
/// reaches outside `place`. A GIF's image so keeps its place on its logical screen, scaled as that screen is. False
/// where there is no memory to draw it.
bool DrawPicturePart(QPainter& painter, const QImage& image, const QRect& frame, QSize screen, const QRect& place);

/// How a picture of one bit a pixel without transparency meets the page under it.
enum class TwoColourRule {
    /// Its white lets the page show through and its black marks it, as the viewer and printing draw such pictures.
    Stencil,
    /// Copied as every other picture, as the site's pages show it, also where its two colours are others.
    Copy,
};

/// Draws a picture that stands in the text, its screen filling `place`. False where there is no memory to draw it.
bool DrawInlinePicture(QPainter& painter, const pictures::Picture& picture, const QRect& place, TwoColourRule rule);

/// Tiles the whole page with a drawing.
void DrawBackgroundPicture(QPainter& painter, const pictures::Picture& picture, double scale);

}  // namespace kuralim::page
