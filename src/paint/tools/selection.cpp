#include "paint/tools/selection.h"

#include <QPainter>

#include "desktop/clipboard.h"
#include "pictures/drawing.h"

namespace kuralim::paint {

void CSelectTool::OnButtonDown(const Press& press) {
    if (IsFloating() && PressAt(press)) {
        return;
    }
    Drop();
    m_board.PushUndo();
    m_board.modified = true;
    m_outline = {press.point, press.point};
}

void CSelectTool::OnMouseMove(QPoint point, Qt::KeyboardModifiers keys) {
    if (m_outline.isEmpty()) {
        DragTo(point, keys);
    } else {
        TrackOutline(m_board.Clamped(point), keys);
    }
}

void CSelectTool::TrackOutline(QPoint point, Qt::KeyboardModifiers keys) {
    const bool snaps = keys & Qt::ControlModifier;
    if (m_shape == SelectionShape::FreeOutline) {
        m_outline.append(snaps ? m_board.Snapped(point) : point);
        return;
    }
    const QPoint start = m_outline.front();
    const QPoint end = keys & Qt::ShiftModifier ? Squared(start, point) : point;
    m_outline = snaps ? QPolygon{m_board.Snapped(start), m_board.Snapped(end)} : QPolygon{start, end};
}

void CSelectTool::OnButtonUp() {
    EndDrag();
    if (m_outline.isEmpty()) {
        return;
    }
    Area area = OutlinedArea();
    m_outline.clear();
    for (Span& span : area) {
        span = Clipped(span, m_board.Drawing());
    }
    std::erase_if(area, std::mem_fn(&Span::IsEmpty));
    if (!area.empty()) {
        Lift(area);
    }
}

Area CSelectTool::OutlinedArea() const {
    const QRect box = m_outline.boundingRect();
    if (box.width() == 1 || box.height() == 1) {
        return {};
    }
    switch (m_shape) {
    case SelectionShape::FreeOutline: return PolygonArea(m_outline);
    case SelectionShape::Ellipse: return EllipseArea(box);
    default: return RectangleArea(box);
    }
}

void CSelectTool::Lift(const Area& area) {
    const QRect box = BoundsOf(area);
    QImage under = m_board.Drawing().copy(box);
    QImage part(box.size(), m_shape == SelectionShape::Rectangle ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    part.fill(Qt::transparent);
    for (const Span& span : area) {
        const Span inBox{span.y - box.top(), span.left - box.left(), span.right - box.left()};
        const pictures::Pixel* row = RowOf(under, inBox.y);
        std::copy(row + inBox.left, row + inBox.right + 1, RowOf(part, inBox.y) + inBox.left);
        FillSpan(under, inBox, m_board.host.BackColor());
    }
    Adopt(part, box.topLeft(), under);
}

bool CSelectTool::OnKeyDown(int key, Qt::KeyboardModifiers keys) {
    if (key == Qt::Key_Escape && IsFloating()) {
        Drop();
        return true;
    }
    return CFloatingPicture::OnKeyDown(key, keys);
}

void CSelectTool::Commit() {
    m_outline.clear();
    Drop();
}

QRect CSelectTool::OverlayArea() const {
    return m_outline.isEmpty() ? Rect() : m_outline.boundingRect();
}

void CSelectTool::DrawOverlay(QPainter& painter, const ViewMapping& view) const {
    const QRect frame = OutlineOf(view.ToView(OverlayArea()));
    UseInvertingPen(painter);
    if (m_shape == SelectionShape::Ellipse) {
        painter.drawEllipse(frame);
    } else if (m_shape == SelectionShape::FreeOutline) {
        QPolygon shown = m_outline;
        std::ranges::transform(shown, shown.begin(), [&view](QPoint point) { return view.ToView(point); });
        painter.drawPolyline(shown);
    } else if (!IsFloating()) {
        painter.drawRect(frame);
    }
    DrawFrame(painter, view, m_shape == SelectionShape::Rectangle ? Qt::SolidLine : Qt::DotLine);
}

QImage CSelectTool::OnGround(Color color) const {
    QImage image(Image().size(), QImage::Format_RGB32);
    image.fill(pictures::ToPixel(color));
    pictures::BlendImage(image, Image(), {});
    return image;
}

void CSelectTool::CopyToClipboard(bool cut) {
    desktop::ClipboardContents contents;
    contents.picture = OnGround(pictures::kWhite);
    desktop::PutOnClipboard(contents);
    if (cut) {
        Delete();
    }
    Drop();
}

KeyedPicture CSelectTool::CopyInto() {
    KeyedPicture copy{OnGround(pictures::kWhite)};
    if (const auto key = Image().hasAlphaChannel() ? pictures::FindUnusedColor(copy.image) : std::nullopt) {
        copy = {OnGround(*key), *key};
    }
    Drop();
    return copy;
}

}  // namespace kuralim::paint
