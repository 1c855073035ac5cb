#include "paint/tools/figures.h"

#include <QPainter>

#include "paint/raster/gradation.h"
#include "paint/raster/strokes.h"

namespace kuralim::paint {

void DragTool::OnButtonDown(const Press& press) {
    m_board.PushUndo();
    m_board.modified = true;
    m_press = press;
    m_drag = {press.point, press.point};
    m_dragging = true;
}

void DragTool::OnMouseMove(QPoint point, Qt::KeyboardModifiers keys) {
    if (!m_dragging) {
        return;
    }
    m_drag.setP2(keys & Qt::ShiftModifier ? Constrained(point) : point);
    if (keys & Qt::ControlModifier) {
        m_drag = {m_board.Snapped(m_drag.p1()), m_board.Snapped(m_drag.p2())};
    }
}

void DragTool::OnButtonUp() {
    if (std::exchange(m_dragging, false)) {
        m_board.Changed(DrawFigure());
    }
}

void CLineTool::DrawOverlay(QPainter& painter, const ViewMapping& view) const {
    UseInvertingPen(painter);
    painter.drawLine(view.ToView(m_drag.p1()), view.ToView(m_drag.p2()));
}

QPoint CLineTool::Constrained(QPoint point) const {
    const QPoint move = point - m_drag.p1();
    return std::abs(move.y()) < std::abs(move.x()) ? QPoint(point.x(), m_drag.y1()) : QPoint(m_drag.x1(), point.y());
}

QRect CLineTool::DrawFigure() const {
    return DrawLine(m_board.Drawing(), m_drag, {m_press.color, m_board.choices.lineWidth});
}

QRect CArrowTool::DrawFigure() const {
    ArrowStyle style = m_board.choices.arrow;
    if (m_board.settings.arrowDlgMode) {
        style.width = m_board.choices.lineWidth;
        style.headLength *= style.width;
    }
    return DrawArrow(m_board.Drawing(), m_drag, style, m_press.color);
}

QRect CNumberLineTool::DrawFigure() const {
    ScaleMarkStyle style = m_board.choices.numberLine;
    if (m_board.settings.memLineDlgMode) {
        style.lineWidth = style.markPenWidth = style.majorPenWidth = m_board.choices.lineWidth;
        style.majorLength = style.markLength;
    }
    return DrawNumberLine(m_board.Drawing(), m_drag, style, m_press.color);
}

void CShapeTool::DrawOverlay(QPainter& painter, const ViewMapping& view) const {
    UseInvertingPen(painter);
    const QRect band = OutlineOf(view.ToView(Box()));
    if (IsRound()) {
        painter.drawEllipse(band);
    } else {
        painter.drawRect(band);
    }
}

QRect CShapeTool::DrawFigure() const {
    QImage& drawing = m_board.Drawing();
    const QRect box = Box();
    if (m_style == Style::Outline) {
        const Pen pen{m_press.color, m_board.choices.lineWidth};
        return IsRound() ? DrawEllipse(drawing, box, pen) : DrawRectangle(drawing, box, pen);
    }
    if (m_press.gradation) {
        using Shape = CGradationFill::Shape;
        return CGradationFill::Fill(drawing, box, *m_press.gradation, IsRound() ? Shape::Ellipse : Shape::Rectangle);
    }
    FillArea(drawing, IsRound() ? EllipseArea(box) : RectangleArea(box), m_press.color);
    return box;
}

QRect CCircleTool::Box() const {
    const int radius = static_cast<int>(std::hypot(m_drag.dx(), m_drag.dy()));
    return QRect(m_drag.p1(), m_drag.p1()).adjusted(-radius, -radius, radius, radius);
}

}  // namespace kuralim::paint
