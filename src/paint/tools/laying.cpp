#include "paint/tools/laying.h"

#include <QPainter>

namespace kuralim::paint {

void LayingTool::OnButtonDown(const Press& press) {
    m_board.PushUndo();
    m_laid.Lay(PictureFor(press), PositionFor(press.point));
}

void LayingTool::OnMouseMove(QPoint point, Qt::KeyboardModifiers) {
    if (IsLaying()) {
        m_laid.MoveTo(PositionFor(point));
    }
}

std::optional<QCursor> LayingTool::CursorAt(QPoint) const {
    return IsLaying() ? std::optional<QCursor>(Qt::BlankCursor) : std::nullopt;
}

void CTextTool::Setup(const TextStyle& style) {
    m_style = style;
    m_size = MeasureText(style);
    m_board.modified = true;
}

void CTextTool::OnMouseMove(QPoint point, Qt::KeyboardModifiers keys) {
    LayingTool::OnMouseMove(point, keys);
    m_hover = point;
}

QRect CTextTool::OverlayArea() const {
    return m_hover && !IsLaying() ? QRect(*m_hover, m_size) : QRect();
}

void CTextTool::DrawOverlay(QPainter& painter, const ViewMapping& view) const {
    UseInvertingPen(painter);
    painter.drawRect(OutlineOf(view.ToView(OverlayArea())));
}

QImage CTextTool::PictureFor(const Press& press) {
    return RenderText(m_style, press.color, m_board.Drawing().size());
}

}  // namespace kuralim::paint
