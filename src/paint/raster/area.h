#pragma once

#include <QImage>
#include <QPolygon>
#include <vector>

#include "pictures/color.h"

// Areas as exact pixels. Fills and key colours depend on hard edges, so nothing here is antialiased.
namespace kuralim::paint {

/// The pixels from `left` to `right`, both included, of one row.
struct Span {
    int y = 0;
    int left = 0;
    int right = -1;

    bool IsEmpty() const { return right < left; }
};

/// Spans from the top row down.
using Area = std::vector<Span>;

/// Row `y` of the ellipse inscribed in `box`; empty above and below it.
Span EllipseSpan(const QRect& box, int y);

Area RectangleArea(const QRect& box);
Area EllipseArea(const QRect& box);
/// The inside of the closed outline, by the even-odd rule.
Area PolygonArea(const QPolygon& outline);

/// The pixels of the seed's colour that can be reached from it without a diagonal step. Empty for a seed outside.
Area OutlineRegion(const QImage& image, QPoint seed);

QRect BoundsOf(const Area& area);

/// The part of a span that lies in the image.
Span Clipped(Span span, const QImage& image);

inline pictures::Pixel* RowOf(QImage& image, int y) {
    return reinterpret_cast<pictures::Pixel*>(image.scanLine(y));
}

void FillSpan(QImage& image, Span span, pictures::Color color);
void FillArea(QImage& image, const Area& area, pictures::Color color);

}  // namespace kuralim::paint
