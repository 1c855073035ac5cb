#include "editor/core/text/text_selection.h"

#include <algorithm>

namespace kuralim::editor {

GridRange TextSelection::NormalizeSelection() const {
    GridRange range{std::min(m_anchor, m_caret), std::max(m_anchor, m_caret)};
    if (range.end.column >= TextGrid::kColumns - 1 && range.end.row < TextGrid::kRows - 1) {
        range.end = {0, range.end.row + 1};
    }
    return range;
}

std::optional<GridRange> TextSelection::TrimmedRange() const {
    GridRange range = NormalizeSelection();
    while (m_grid->CellAt(range.start).kind == CellKind::RowEnd) {
        range.start = {0, range.start.row + 1};
    }
    const bool holdsCells = m_active && range.start < range.end && m_grid->CellAt(range.start).kind != CellKind::Empty;
    return holdsCells ? std::optional(range) : std::nullopt;
}

void TextSelection::SetCaret(GridPos pos) {
    m_caret = pos;
    m_active = false;
}

void TextSelection::ExtendTo(GridPos pos) {
    Select({m_active ? m_anchor : m_caret, pos});
}

void TextSelection::Select(GridRange range) {
    m_anchor = range.start;
    m_caret = range.end;
    m_active = m_anchor != m_caret;
}

void TextSelection::SelectAll() {
    Select({{}, m_grid->PositionOf(m_grid->Text().cells.size())});
}

GridPos TextSelection::LastCaretPlace(GridPos from) const {
    while (!m_grid->HoldsCaret(from)) {
        --from.column;
    }
    return from;
}

GridPos TextSelection::CaretPrevCell() const {
    if (m_caret.column > 0) {
        return {m_caret.column - 1, m_caret.row};
    }
    if (m_caret.row == 0) {
        return m_caret;
    }
    const int row = m_caret.row - 1;
    return LastCaretPlace({static_cast<int>(m_grid->RowCells(row).size()) - (m_grid->EndsParagraph(row) ? 1 : 0), row});
}

GridPos TextSelection::CaretNextCell() const {
    const GridPos next{m_caret.column + 1, m_caret.row};
    if (m_grid->HoldsCaret(next)) {
        return next;
    }
    return m_grid->RowBeginsOnPage(m_caret.row + 1) ? GridPos{0, m_caret.row + 1} : m_caret;
}

GridPos TextSelection::AcrossTo(int row) const {
    return m_grid->HitInRow(row, m_grid->GetCellPos(m_caret), true).value_or(LastCaretPlace({TextGrid::kColumns, row}));
}

GridPos TextSelection::CaretPrevRow() const {
    return m_caret.row > 0 ? AcrossTo(m_caret.row - 1) : m_caret;
}

GridPos TextSelection::CaretNextRow() const {
    return m_grid->RowBeginsOnPage(m_caret.row + 1) ? AcrossTo(m_caret.row + 1) : m_caret;
}

std::optional<GridPos> TextSelection::PlaceBehind(std::size_t index) const {
    const GridPos cell = m_grid->PositionOf(index);
    const GridPos nextRow{0, cell.row + 1};
    if (m_grid->CellAt(cell).kind == CellKind::RowEnd) {
        return m_grid->RowBeginsOnPage(nextRow.row) ? std::optional(nextRow) : std::nullopt;
    }
    const GridPos next{cell.column + 1, cell.row};
    const GridPos place = m_grid->HoldsCaret(next) ? next : nextRow;
    return place.row <= m_caret.row || m_grid->RowEndsOnPage(place.row) ? std::optional(place) : std::nullopt;
}

void TextSelection::AdvanceCaret(std::size_t begin, std::size_t end) {
    for (std::size_t index = end; index-- > begin;) {
        if (const auto place = PlaceBehind(index)) {
            SetCaret(*place);
            return;
        }
    }
}

GridRange TextSelection::FindLinkExtent(GridPos pos) const {
    const Cells& cells = m_grid->Text().cells;
    const int link = m_grid->CellAt(pos).link;
    std::size_t begin = m_grid->IndexOf(pos);
    std::size_t end = begin;
    while (begin > 0 && cells[begin - 1].link == link) {
        --begin;
    }
    while (end < cells.size() && cells[end].link == link) {
        ++end;
    }
    return {m_grid->PositionOf(begin), m_grid->PositionOf(end)};
}

}  // namespace kuralim::editor
