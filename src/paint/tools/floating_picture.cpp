#include "paint/tools/floating_picture.h"

#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "paint/tools/cursors.h"
#include "pictures/drawing.h"

namespace kuralim::paint {
namespace {

using namespace pictures;

constexpr int kQuartersPerTurn = 4;
/// In pixels of the screen.
constexpr int kHandleBand = 10;

QPoint DirectionOf(int key) {
    return {(key == Qt::Key_Right) - (key == Qt::Key_Left), (key == Qt::Key_Down) - (key == Qt::Key_Up)};
}

}  // namespace

FloatingSource FloatingSource::Of(const QImage& image) {
    return {image.size(), [image](QSize size) {
                return image.hasAlphaChannel()
                           ? StretchDibCopy(DibWithAlpha(image), size)
                           : DibFromDC(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            }};
}

bool CFloatingPicture::IsSizeAllowed(QSize size) {
    return !ExceedsLimit(size, kEditingSizeLimit - 1);
}

void CFloatingPicture::SetSource(FloatingSource source, QSize baseSize) {
    m_source = std::move(source);
    m_baseSize = baseSize;
    m_quarters = 0;
    m_mirrored = false;
    m_scaleIndex = m_board.settings.stampScales.GetDefaultStampScale();
}

void CFloatingPicture::TurnSource(int quarters) {
    m_quarters = (m_quarters + kQuartersPerTurn + (m_mirrored ? -quarters : quarters)) % kQuartersPerTurn;
    if (quarters % 2 != 0) {
        m_baseSize.transpose();
    }
}

QImage CFloatingPicture::Render(QSize size) const {
    const auto turn = static_cast<Turn>(m_quarters | static_cast<int>(m_mirrored ? Turn::Mirror : Turn::None));
    const Dib dib = TransformDib(m_source.render(m_quarters % 2 == 0 ? size : size.transposed()), turn);
    return ToImage(dib, {dib.BitCount() == 32 ? Transparency::Mode::Alpha : Transparency::Mode::None});
}

void CFloatingPicture::Place(QPoint position) {
    m_scaleIndex = m_board.settings.stampScales.GetDefaultStampScale();
    m_laid.Lay(Render(m_baseSize), position);
}

void CFloatingPicture::Adopt(const QImage& part, QPoint position, const QImage& under) {
    SetSource(FloatingSource::Of(part), part.size());
    m_laid.Adopt(part, position, under);
}

Handle CFloatingPicture::HandleAt(QPoint point) const {
    const int band = static_cast<int>(kHandleBand / m_board.host.Mapping().zoom);
    return HitTest(Rect(), point, band, m_board.options.handleBandGap);
}

bool CFloatingPicture::PressAt(const Press& press) {
    if (m_handle = HandleAt(press.point); m_handle) {
        m_drag = Drag::Resizing;
        m_dragPoint = m_handle.On(Rect());
    } else if (Rect().contains(press.point)) {
        if (press.keys & Qt::ShiftModifier) {
            m_laid.LeaveCopy();
        }
        BeginMove(press.point);
    }
    return IsDragging();
}

void CFloatingPicture::BeginMove(QPoint point) {
    m_drag = Drag::Moving;
    m_dragPoint = point;
}

void CFloatingPicture::DragTo(QPoint point, Qt::KeyboardModifiers keys) {
    switch (m_drag) {
    case Drag::Moving: {
        const bool snaps = keys & Qt::ControlModifier;
        const QPoint next = snaps ? m_board.Snapped(point) : point;
        const QPoint position = Rect().topLeft() + next - std::exchange(m_dragPoint, next);
        m_laid.MoveTo(snaps ? m_board.Snapped(position) : position);
        break;
    }
    case Drag::Resizing: ResizeStep(point); break;
    case Drag::PointerJumped: m_drag = Drag::Resizing; break;
    case Drag::None: break;
    }
}

void CFloatingPicture::ResizeStep(QPoint point) {
    const int margin = m_board.options.resizeScreenMargin;
    const bool nearScreenEdge = margin > 0 && !Screen().marginsRemoved(QMargins() + margin).contains(ToScreen(point));
    const int step = m_handle.HandleDragStep(point - m_dragPoint);
    const QPointF offset = point - Rect().topLeft();
    const QPointF fraction(offset.x() / Rect().width(), offset.y() / Rect().height());
    if (step != 0 && !nearScreenEdge && Scale(step, m_handle)) {
        // One step of the list may be much larger than the drag, so the pointer is taken along.
        m_dragPoint = m_handle.On(Rect(), fraction);
        m_drag = Drag::PointerJumped;
        QCursor::setPos(ToScreen(m_dragPoint));
    }
}

bool CFloatingPicture::Scale(int step, Handle handle) {
    const auto size = m_board.settings.stampScales.Scaled(m_baseSize, m_scaleIndex + step);
    if (!size || !IsSizeAllowed(*size)) {
        return false;
    }
    const QRect rect = handle ? handle.AnchorRect(Rect(), *size) : QRect(Rect().topLeft(), *size);
    if (handle && m_board.options.resizeScreenMargin == 0) {
        const QPoint moved = handle.On(rect);
        const QPoint onScreen = ToScreen({handle.across != 0 ? moved.x() : 0, handle.down != 0 ? moved.y() : 0});
        if (!Screen().contains(onScreen)) {
            return false;
        }
    }
    m_scaleIndex += step;
    m_laid.Replace(Render(*size), rect.topLeft());
    return true;
}

void CFloatingPicture::Rotate(int quarters) {
    const QRect rect = Rect();
    const int shift = (rect.width() - rect.height()) / 2;
    TurnSource(quarters);
    m_laid.Replace(Render(rect.size().transposed()), rect.topLeft() + QPoint(shift, -shift));
}

void CFloatingPicture::Mirror(bool topToBottom) {
    m_mirrored = !m_mirrored;
    if (topToBottom) {
        TurnSource(2);
    }
    m_laid.Replace(Render(Rect().size()), Rect().topLeft());
}

bool CFloatingPicture::OnKeyDown(int key, Qt::KeyboardModifiers keys) {
    const QPoint direction = DirectionOf(key);
    if (!IsFloating() || (direction.isNull() && key != Qt::Key_Delete)) {
        return false;
    }
    if (key != Qt::Key_Delete) {
        OnArrowKey(direction, keys);
    } else if (keys & Qt::ControlModifier) {
        KeepOnlyPicture();
    } else {
        Delete();
    }
    return true;
}

void CFloatingPicture::OnArrowKey(QPoint direction, Qt::KeyboardModifiers keys) {
    if (IsDragging()) {
        return;
    }
    if (keys & Qt::ControlModifier && direction.x() != 0) {
        Rotate(-direction.x());
    } else if (keys & Qt::ControlModifier) {
        Scale(direction.y());
    } else if (keys & Qt::ShiftModifier) {
        Mirror(direction.y() != 0);
    } else {
        m_laid.MoveTo(Rect().topLeft() + direction);
    }
}

void CFloatingPicture::Delete() {
    m_laid.Remove();
    EndDrag();
}

void CFloatingPicture::KeepOnlyPicture() {
    QImage& drawing = m_board.Drawing();
    drawing.fill(ToPixel(m_board.host.BackColor()));
    BlendImage(drawing, Image(), Rect().topLeft());
    m_board.Changed(drawing.rect());
    Drop();
}

void CFloatingPicture::Drop() {
    m_laid.Forget();
    EndDrag();
}

std::optional<QCursor> CFloatingPicture::CursorAt(QPoint point) const {
    if (const Handle handle = IsDragging() ? m_handle : HandleAt(point); handle && m_drag != Drag::Moving) {
        return handle.Cursor();
    }
    return m_drag == Drag::Moving || Rect().contains(point) ? std::optional(MoveCursor()) : std::nullopt;
}

void CFloatingPicture::DrawFrame(QPainter& painter, const ViewMapping& view, Qt::PenStyle style) const {
    if (IsFloating() && m_drag != Drag::Moving) {
        UseInvertingPen(painter, style);
        painter.drawRect(OutlineOf(view.ToView(Rect())));
        DrawHandles(painter, view.ToView(Rect()));
    }
}

QPoint CFloatingPicture::ToScreen(QPoint point) const {
    return m_board.host.CanvasWidget().mapToGlobal(m_board.host.Mapping().ToView(point));
}

QRect CFloatingPicture::Screen() const {
    return m_board.host.CanvasWidget().screen()->geometry();
}

}  // namespace kuralim::paint
