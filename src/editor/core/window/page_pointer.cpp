#include "editor/core/window/page_pointer.h"

namespace kuralim::editor {
namespace {

constexpr int kHandleReach = 5;
/// How far the pointer must be from the edge before the size steps.
constexpr int kStepDistance = 25;

constexpr int kLine = 2;
constexpr int kBand = 8;
constexpr int kHandle = 6;

/// QRect's own right() and bottom() lie one pixel inside.
int Right(const QRect& rect) {
    return rect.x() + rect.width();
}

int Bottom(const QRect& rect) {
    return rect.y() + rect.height();
}

}  // namespace

void PagePointer::SelectObjectAtCaret() {
    const std::optional<QSize> size = m_objects.ShownSize(m_text.Grid().CellAt(Caret()));
    m_snapshotDue = m_snapshotDue || m_state == State::None;
    m_state = size ? State::Selected : State::None;
    m_rect = size ? m_text.Grid().ObjectRect(Caret(), *size) : QRect();
}

PagePointer::State PagePointer::HandleAt(QPoint point) const {
    if (!m_rect.adjusted(0, 0, 1, 1).contains(point)) {
        return State::Selected;
    }
    if (point.y() >= Bottom(m_rect) - kHandleReach) {
        return State::ResizingHeight;
    }
    const bool onSide =
        IsVertical() ? point.x() <= m_rect.x() + kHandleReach : point.x() >= Right(m_rect) - kHandleReach;
    return onSide ? State::ResizingWidth : State::Selected;
}

Qt::CursorShape PagePointer::CursorAt(QPoint point) const {
    switch (m_state == State::Selected ? HandleAt(point) : m_state) {
    case State::ResizingHeight: return Qt::SizeVerCursor;
    case State::ResizingWidth: return Qt::SizeHorCursor;
    default: return Qt::ArrowCursor;
    }
}

void PagePointer::OnLButtonDown(QPoint point, bool extendSelection) {
    const TextGrid& grid = m_text.Grid();
    const std::optional<GridPos> exact = grid.HitTest(point, false);
    if (!exact) {
        return;
    }
    const bool onObject = m_objects.ShownSize(grid.CellAt(*exact)).has_value();
    const bool wasSelected = HasObject() && *exact == Caret();
    const GridPos caret = onObject ? *exact : *grid.HitTest(point, true);
    if (extendSelection) {
        m_text.Caret().ExtendTo(caret);
    } else {
        m_text.Caret().SetCaret(caret);
    }
    Deselect();
    if (onObject) {
        SelectObjectAtCaret();
        m_state = wasSelected ? HandleAt(point) : State::Selected;
    }
    m_text.History().RestartCounter();
    m_selecting = true;
}

std::optional<QPoint> PagePointer::OnMouseMove(QPoint point) {
    if (IsResizing()) {
        return DragHandle(point);
    }
    const bool onPage = QRect(0, 0, kPageWidth, kPageHeight).contains(point);
    const std::optional<GridPos> cell = m_selecting && onPage ? m_text.Grid().HitTest(point, true) : std::nullopt;
    if (cell && *cell != Caret()) {
        m_text.Caret().ExtendTo(*cell);
        Deselect();
    }
    return std::nullopt;
}

std::optional<QPoint> PagePointer::DragHandle(QPoint point) {
    const int width = IsVertical() ? Right(m_rect) - point.x() : point.x() - m_rect.x();
    const int height = point.y() - m_rect.y();
    if (m_state == State::ResizingHeight && width > m_rect.width()) {
        m_state = State::ResizingWidth;
    } else if (m_state == State::ResizingWidth && height > m_rect.height()) {
        m_state = State::ResizingHeight;
    }
    const int change = m_state == State::ResizingHeight ? height - m_rect.height() : width - m_rect.width();
    if (std::abs(change) < kStepDistance || !StepRect(change > 0)) {
        return std::nullopt;
    }
    if (m_state == State::ResizingHeight) {
        return QPoint(std::clamp(point.x(), m_rect.x(), Right(m_rect)), Bottom(m_rect));
    }
    return QPoint(IsVertical() ? m_rect.x() : Right(m_rect), std::clamp(point.y(), m_rect.y(), Bottom(m_rect)));
}

bool PagePointer::StepRect(bool larger) {
    if (std::exchange(m_snapshotDue, false)) {
        m_text.TakeUndoSnapshotIfDue();
    }
    const QSize room(IsVertical() ? Right(m_rect) + 1 : kPageWidth - m_rect.x() - 1, kPageHeight - m_rect.y() - 1);
    const std::optional<QSize> size = m_objects.StepSize(m_text.Grid().CellAt(Caret()), m_rect.size(), room, larger);
    if (size) {
        m_rect = m_text.Grid().ObjectRect(Caret(), *size);
    }
    return size.has_value();
}

void PagePointer::ApplySize() {
    const QSize size = m_rect.size().boundedTo({INT16_MAX, INT16_MAX});
    const std::size_t index = m_text.Grid().IndexOf(Caret());
    if (m_objects.ShownSize(m_text.Grid().CellAt(Caret())) != size) {
        m_text.Change([&](FlowText& text) {
            text.cells[index].width = static_cast<std::int16_t>(size.width());
            text.cells[index].height = static_cast<std::int16_t>(size.height());
        });
    }
    m_text.Caret().SetCaret(m_text.Grid().PositionOf(index));
    SelectObjectAtCaret();
    m_snapshotDue = false;
}

void PagePointer::OnLButtonUp() {
    m_selecting = false;
    if (IsResizing()) {
        ApplySize();
    }
}

void PagePointer::ResizeObjectStep(bool larger) {
    if (StepRect(larger)) {
        ApplySize();
    }
}

void PagePointer::OnLButtonDblClk(QPoint point) {
    const std::optional<GridPos> cell = m_text.Grid().HitTest(point, true);
    if (cell && m_text.Grid().CellAt(*cell).link != 0) {
        m_text.Caret().Select(m_text.Caret().FindLinkExtent(*cell));
        Deselect();
    }
}

QRegion PagePointer::ObjectFrame() const {
    if (!HasObject()) {
        return {};
    }
    const int left = m_rect.x();
    const int top = m_rect.y();
    const int right = Right(m_rect);
    const int bottom = Bottom(m_rect);
    const int gapAlong = std::max((m_rect.width() - 2 * kBand - kHandle) / 2, 0);
    const int gapDown = std::max((m_rect.height() - 2 * kBand - kHandle) / 2, 0);
    const int side = IsVertical() ? left + kLine : right - kBand;

    QRegion frame(m_rect);
    frame -= IsVertical() ? m_rect.adjusted(kBand, 0, -kLine, -kBand) : m_rect.adjusted(0, kLine, -kBand, -kBand);
    frame -= QRect(left + kBand, bottom - kBand, gapAlong, kHandle);
    frame -= QRect(right - kBand - gapAlong, bottom - kBand, gapAlong, kHandle);
    frame -= QRect(side, top + kBand, kHandle, gapDown);
    frame -= QRect(side, bottom - kBand - gapDown, kHandle, gapDown);

    // While a resize makes the object larger than its row, the open side is closed beyond the row.
    const int rowEnd = m_text.Grid().GetRowPos(Caret().row + 1);
    if (IsVertical() && left < rowEnd) {
        frame ^= QRect(left, top, rowEnd + 1 - left, kLine);
    } else if (!IsVertical() && bottom > rowEnd) {
        frame ^= QRect(left, rowEnd + 1, kLine, bottom - rowEnd - 1);
    }
    return frame;
}

}  // namespace kuralim::editor
