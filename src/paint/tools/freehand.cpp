#include "paint/tools/freehand.h"

#include <QPainter>

#include "paint/raster/gradation.h"
#include "paint/raster/strokes.h"

namespace kuralim::paint {
namespace {

constexpr int kFineRadius = 2;

/// The radius that each dot of a burst lands within.
std::vector<int> DotRadii(SprayKind kind) {
    switch (kind) {
    case SprayKind::Fine: return {kFineRadius, kFineRadius};
    case SprayKind::Medium: return {5, 10, 5, 10, 5};
    default: return {5, 10, 15, 5, 10, 15, 5, 10, 15, 5};
    }
}

}  // namespace

void CPencilTool::OnButtonDown(const Press& press) {
    m_board.PushUndo();
    m_color = press.color;
    m_last = press.point;
    OnMouseMove(press.point, press.keys);
}

void CPencilTool::OnMouseMove(QPoint point, Qt::KeyboardModifiers) {
    if (m_last) {
        const int width = m_board.choices.lineWidth;
        const QLine corners = QLine(*m_last, point).translated(-width / 2, -width / 2);
        m_board.Changed(SweepSquare(m_board.Drawing(), corners, width, m_color));
        m_last = point;
    }
}

void CEraserTool::OnButtonDown(const Press& press) {
    m_board.PushUndo();
    m_erasing = true;
    m_point = press.point;
    m_board.Changed(SweepSquare(m_board.Drawing(), {press.point, press.point}, m_board.choices.eraserSize,
                                m_board.host.BackColor()));
}

void CEraserTool::OnMouseMove(QPoint point, Qt::KeyboardModifiers) {
    if (m_erasing) {
        // A drag clears one pixel more than a click.
        m_board.Changed(SweepSquare(m_board.Drawing(), {m_point.value_or(point), point}, m_board.choices.eraserSize + 1,
                                    m_board.host.BackColor()));
    }
    m_point = point;
}

void CEraserTool::OnMouseLeave() {
    if (!m_erasing) {
        m_point.reset();
    }
}

QRect CEraserTool::OverlayArea() const {
    const int side = m_board.choices.eraserSize;
    return m_point && !m_board.options.squareEraserCursor ? QRect(*m_point, QSize(side, side)) : QRect();
}

void CEraserTool::DrawOverlay(QPainter& painter, const ViewMapping& view) const {
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(OutlineOf(view.ToView(OverlayArea()).adjusted(-1, -1, 1, 1)));
}

CSprayTool::CSprayTool(Board& board) : CPaintTool(board) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.callOnTimeout([this] { m_board.Changed(Burst(m_last)); });
}

void CSprayTool::OnButtonDown(const Press& press) {
    m_board.PushUndo();
    m_color = press.color;
    m_last = press.point;
    m_board.Changed(Burst(press.point));
    m_timer.start(m_board.options.sprayPeriod);
}

void CSprayTool::OnMouseMove(QPoint point, Qt::KeyboardModifiers) {
    constexpr int kSpacing = 5;
    if (!m_timer.isActive()) {
        return;
    }
    const QPoint back = m_last - point;
    const bool level = std::abs(back.y()) < std::abs(back.x());
    const int along = level ? back.x() : back.y();
    const int count = std::abs(along) / kSpacing;
    const int stride = along > 0 ? kSpacing : -kSpacing;
    QRect touched = Burst(point);
    for (int i = 0; i < count; ++i) {
        touched |= Burst(point + (level ? QPoint(stride, back.y() / count) : QPoint(back.x() / count, stride)) * i);
    }
    m_board.Changed(touched);
    m_last = point;
}

QRect CSprayTool::Burst(QPoint centre) {
    QRect touched;
    for (const int radius : DotRadii(m_board.choices.spray)) {
        const QPoint dot = centre + RandomOffset(radius);
        FillSpan(m_board.Drawing(), {dot.y(), dot.x(), dot.x()}, m_color);
        touched |= QRect(dot, dot);
    }
    return touched;
}

QPoint CSprayTool::RandomOffset(int radius) {
    std::uniform_int_distribution<int> coordinate(-radius, radius - 1);
    for (;;) {
        const QPoint offset{coordinate(m_random), coordinate(m_random)};
        if (std::hypot(offset.x() + 0.5, offset.y() + 0.5) <= radius) {
            return radius == kFineRadius ? offset + QPoint(0, 1) : offset;
        }
    }
}

void CFloodFillTool::OnButtonDown(const Press& press) {
    m_board.PushUndo();
    if (press.gradation) {
        m_board.Changed(CGradationFill::Fill(m_board.Drawing(), {press.point, press.point}, *press.gradation,
                                             CGradationFill::Shape::Outline));
        return;
    }
    const Area area = OutlineRegion(m_board.Drawing(), press.point);
    FillArea(m_board.Drawing(), area, press.color);
    m_board.Changed(BoundsOf(area));
}

}  // namespace kuralim::paint
