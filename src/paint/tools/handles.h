#pragma once

#include <QRect>

class QPainter;

namespace kuralim::paint {

/// One of the eight places by which a floating picture is resized, as the direction from its middle.
struct Handle {
    /// -1 left, 1 right, 0 neither.
    int across = 0;
    /// -1 top, 1 bottom, 0 neither.
    int down = 0;

    explicit operator bool() const { return across != 0 || down != 0; }
    bool operator==(const Handle&) const = default;

    /// Where it lies on `rect`; an edge handle `fraction` of the way along its edge.
    QPoint On(const QRect& rect, QPointF fraction = {0.5, 0.5}) const;
    /// A rectangle of `size` that keeps the side of `rect` opposite this handle in place.
    QRect AnchorRect(const QRect& rect, QSize size) const;
    /// 1 to grow and -1 to shrink when the pointer has been dragged by `move`; 0 while that is too little.
    int HandleDragStep(QPoint move) const;
    Qt::CursorShape Cursor() const;
};

/// The handle whose band holds the point. Bands reach `band` pixels outside the rectangle, and as far inside when
/// that leaves more than `gap` pixels between them.
Handle HitTest(const QRect& rect, QPoint point, int band, int gap);

/// The eight small squares just inside a frame.
void DrawHandles(QPainter& painter, const QRect& frame);

}  // namespace kuralim::paint
