#include "paint/tools/stamp.h"

#include <QPainter>
#include <QWidget>

#include "paint/tools/cursors.h"

namespace kuralim::paint {

void CStampTool::Setup(FloatingSource source, bool keepSize, int quarters) {
    Commit();
    const QSize size = source.size;
    SetSource(std::move(source), keepSize && IsSizeAllowed(size) ? size : FitToPage(size));
    TurnSource(quarters);
    m_repeats = std::max(size.width(), size.height()) < m_board.settings.stampRepeatSize;
    m_canPlace = true;
    m_board.modified = true;
}

QSize CStampTool::FitToPage(QSize size) const {
    constexpr QSize kMargin(20, 20);
    const QSize page = m_board.Drawing().size();
    const QSize room = (m_board.options.scrolls ? m_board.host.CanvasWidget().size() : page) - kMargin;
    const QSize largest = m_board.options.scrolls ? room : page;
    return size.boundedTo(largest) == size ? size : size.scaled(room, Qt::KeepAspectRatio).expandedTo({1, 1});
}

void CStampTool::OnButtonDown(const Press& press) {
    m_hover.reset();
    if ((IsFloating() && PressAt(press)) || !m_canPlace) {
        return;
    }
    m_board.PushUndo();
    Place(press.point);
    BeginMove(press.point);
    m_canPlace = m_repeats;
}

void CStampTool::OnMouseMove(QPoint point, Qt::KeyboardModifiers keys) {
    DragTo(point, keys);
    m_hover = m_canPlace && !IsDragging() && !IsOver(point) ? std::optional(point) : std::nullopt;
}

bool CStampTool::OnKeyDown(int key, Qt::KeyboardModifiers keys) {
    if (!CFloatingPicture::OnKeyDown(key, keys)) {
        return false;
    }
    m_hover.reset();
    m_canPlace = m_canPlace || (key == Qt::Key_Delete && !(keys & Qt::ControlModifier));
    return true;
}

void CStampTool::Commit() {
    m_hover.reset();
    Drop();
}

void CStampTool::End() {
    Commit();
    SetSource({}, {});
    m_canPlace = false;
}

void CStampTool::DrawOverlay(QPainter& painter, const ViewMapping& view) const {
    if (m_hover) {
        UseInvertingPen(painter);
        painter.drawRect(OutlineOf(view.ToView(HoverFrame())));
    }
    DrawFrame(painter, view, Qt::SolidLine);
}

std::optional<QCursor> CStampTool::CursorAt(QPoint point) const {
    const std::optional<QCursor> overPicture = CFloatingPicture::CursorAt(point);
    return overPicture || m_canPlace ? overPicture : CrossCursor();
}

}  // namespace kuralim::paint
