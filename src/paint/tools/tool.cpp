#include "paint/tools/tool.h"

#include <QPainter>
#include <algorithm>

#include "paint/undo_store.h"

namespace kuralim::paint {

void Board::PushUndo() {
    host.UndoImages().Push(Drawing(), settings.undoLimit);
    host.UndoAvailable(true);
}

void Board::Changed(const QRect& area) {
    modified = true;
    Repaint(area);
}

void Board::Repaint(const QRect& area) const {
    // Also covers the neighbours that smooth zooming mixes a changed pixel into.
    constexpr int kMargin = 8;
    if (!area.isEmpty()) {
        host.Invalidate(host.Mapping().ToView(area).adjusted(-kMargin, -kMargin, kMargin, kMargin));
    }
}

QPoint Board::Snapped(QPoint point) const {
    const auto snap = [grid = settings.gridWidth](int value) { return (value + grid / 2) / grid * grid; };
    return {snap(point.x()), snap(point.y())};
}

QPoint Board::Clamped(QPoint point) const {
    return {std::clamp(point.x(), 0, Drawing().width() - 1), std::clamp(point.y(), 0, Drawing().height() - 1)};
}

void UseInvertingPen(QPainter& painter, Qt::PenStyle style) {
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 1, style));
    painter.setBrush(Qt::NoBrush);
}

QRect OutlineOf(const QRect& area) {
    return area.adjusted(0, 0, -1, -1);
}

QPoint Squared(QPoint start, QPoint point) {
    const QPoint move = point - start;
    const int side = std::max(std::abs(move.x()), std::abs(move.y()));
    return start + QPoint(move.x() > 0 ? side : -side, move.y() > 0 ? side : -side);
}

}  // namespace kuralim::paint
