#include "paint/tools/handles.h"

#include <QPainter>

#include "desktop/look.h"

namespace kuralim::paint {
namespace {

int Along(int direction, int start, int length, double fraction) {
    if (direction == 0) {
        return static_cast<int>(start + length * fraction);
    }
    return direction < 0 ? start : start + length;
}

int AnchoredStart(int direction, int start, int length, int newLength) {
    if (direction == 0) {
        return static_cast<int>(Along(0, start, length, 0.5) - newLength * 0.5);
    }
    return direction < 0 ? start + length - newLength : start;
}

/// Which end of a side the position is at, when the bands reach `inside` into it.
int EndAt(int position, int start, int length, int inside) {
    if (position <= start + inside) {
        return -1;
    }
    return position >= start + length - inside ? 1 : 0;
}

}  // namespace

QPoint Handle::On(const QRect& rect, QPointF fraction) const {
    return {Along(across, rect.left(), rect.width(), fraction.x()),
            Along(down, rect.top(), rect.height(), fraction.y())};
}

QRect Handle::AnchorRect(const QRect& rect, QSize size) const {
    return {QPoint(AnchoredStart(across, rect.left(), rect.width(), size.width()),
                   AnchoredStart(down, rect.top(), rect.height(), size.height())),
            size};
}

int Handle::HandleDragStep(QPoint move) const {
    constexpr int kThreshold = 20;
    const QPoint outwards(move.x() * across, move.y() * down);
    if (std::abs(outwards.x()) < kThreshold && std::abs(outwards.y()) < kThreshold) {
        return 0;
    }
    return outwards.x() >= 0 && outwards.y() >= 0 ? 1 : -1;
}

Qt::CursorShape Handle::Cursor() const {
    if (across == 0 || down == 0) {
        return across == 0 ? Qt::SizeVerCursor : Qt::SizeHorCursor;
    }
    return across == down ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
}

Handle HitTest(const QRect& rect, QPoint point, int band, int gap) {
    if (rect.isEmpty() || !rect.adjusted(-band, -band, band + 1, band + 1).contains(point)) {
        return {};
    }
    const auto inside = [&](int length) { return 2 * band + gap < length ? band : 0; };
    if (const int across = EndAt(point.x(), rect.left(), rect.width(), inside(rect.width())); across != 0) {
        return {across, EndAt(point.y(), rect.top(), rect.height(), band)};
    }
    if (EndAt(point.x(), rect.left(), rect.width(), band) != 0) {
        return {};
    }
    return {0, EndAt(point.y(), rect.top(), rect.height(), inside(rect.height()))};
}

void DrawHandles(QPainter& painter, const QRect& frame) {
    constexpr int kSide = 6;
    const QRect corners = frame.adjusted(1, 1, -1 - kSide, -1 - kSide);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(desktop::colour::kInk);
    painter.setBrush(Qt::white);
    for (const int across : {-1, 0, 1}) {
        for (const int down : {-1, 0, 1}) {
            if (const Handle handle{across, down}) {
                painter.drawRect(QRect(handle.On(corners), QSize(kSide - 1, kSide - 1)));
            }
        }
    }
}

}  // namespace kuralim::paint
