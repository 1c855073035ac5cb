#pragma once

#include <QImage>

#include "page/scaling.h"
#include "pictures/picture.h"

class QPainter;

// Draws pictures into a page. However large a place is, nothing larger than the picture or the page is allocated.

namespace kuralim::page {

/// Stretches smoothly, also when shrinking a lot.
void DrawStretched(QPainter& painter, const QImage& image, const QRect& place);

/// Draws `image`, the part `frame` of a picture's `screen`, where it falls when the screen fills `place`; nothing
/// reaches outside `place`. A GIF's image so keeps its place on its logical screen, scaled as that screen is.
void DrawPicturePart(QPainter& painter, const QImage& image, const QRect& frame, QSize screen, const QRect& place);

/// Draws a picture that stands in the text, its screen filling `place`. The white of a black-and-white picture lets
/// the page show through.
void DrawInlinePicture(QPainter& painter, const pictures::Picture& picture, const QRect& place);

/// Tiles the whole page with a drawing.
void DrawBackgroundPicture(QPainter& painter, const pictures::Picture& picture, double scale);

}  // namespace kuralim::page
