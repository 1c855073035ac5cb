#include "editor/core/text/text_grid.h"

#include <algorithm>

namespace kuralim::editor {
namespace {

constexpr int kCaretThickness = 2;

constexpr ManuscriptGrid kManuscriptPitch;
constexpr int kManuscriptColumnWidth = 17;
constexpr int kManuscriptColumnGap = kManuscriptPitch.across - kManuscriptColumnWidth;
/// A click this far right of a column of manuscript paper, or left of it, still hits it.
constexpr int kManuscriptReachRight = 4;
constexpr int kManuscriptReachLeft = 2;

std::size_t CellsBeyondParagraphLimit(const Cells& cells) {
    std::size_t beyond = 0;
    std::size_t length = 0;
    for (const CellRecord& cell : cells) {
        beyond += ++length > Paragraph::kMaxCells ? 1 : 0;
        length = cell.kind == CellKind::RowEnd ? 0 : length;
    }
    return beyond;
}

}  // namespace

void TextGrid::LayoutRecords(FlowText text, WritingMode mode) {
    m_text = std::move(text);
    m_mode = mode;
    if (mode == WritingMode::Manuscript) {
        std::ranges::fill(m_text.levels, 0);
    }
    page::Flow flow = NewFlow();
    m_areas.assign(m_text.cells.size(), QRect());
    m_rowPositions[0] = flow.LineEdge();
    int row = 0;
    int paragraph = 0;
    OpenRow(row, 0, paragraph);
    std::size_t next = 0;
    for (; next < m_text.cells.size(); ++next) {
        const CellRecord& cell = m_text.cells[next];
        if (m_rows[row].count == kColumns) {
            flow.BreakLine();
        }
        const page::Placement place = Place(flow, cell, m_text.levels[paragraph]);
        if (place.line > row) {
            CloseRow(row, IsVertical() ? place.area.x() + place.area.width() : place.area.y());
            if (++row == kRows) {
                break;
            }
            OpenRow(row, next, paragraph);
        }
        Row& current = m_rows[row];
        current.positions[++current.count] = place.end;
        m_areas[next] = place.area;
        paragraph += cell.kind == CellKind::RowEnd ? 1 : 0;
    }
    if (row < kRows) {
        flow.BreakLine();
        CloseRow(row, flow.LineEdge());
    }
    while (++row < kRows) {
        OpenRow(row, next, paragraph);
        CloseRow(row, 0);
    }
    m_excess = m_text.cells.size() - next + CellsBeyondParagraphLimit(m_text.cells);
}

page::Flow TextGrid::NewFlow() const {
    return page::Flow(m_mode, kManuscriptPitch, 0);
}

page::Placement TextGrid::Place(page::Flow& flow, const CellRecord& cell, int level) const {
    if (cell.IsObject()) {
        return flow.PlaceObject(m_metrics.ObjectSize(cell));
    }
    if (cell.IsCharacter()) {
        const QSize size = m_metrics.CharacterSize(cell, level, m_mode);
        return flow.PlaceCharacter(size.width(), size.height());
    }
    return flow.EndParagraph(m_metrics.CharacterSize(CharacterCell(' ', {}), level, m_mode).height());
}

void TextGrid::OpenRow(int row, std::size_t first, int paragraph) {
    m_rows[row].first = first;
    m_rows[row].count = 0;
    m_rows[row].paragraph = paragraph;
}

void TextGrid::CloseRow(int row, int farEdge) {
    Row& closed = m_rows[row];
    const Extent blank = BlankExtent(LevelOfRow(row));
    for (int column = closed.count; column < kColumns; ++column) {
        closed.positions[column + 1] = closed.positions[column] + blank.advance;
    }
    // A row without cells lies below the text, where only the caret goes.
    if (closed.count == 0) {
        farEdge = m_rowPositions[row] + (IsVertical() ? -blank.depth : blank.depth);
    }
    m_rowPositions[row + 1] = farEdge;
}

TextGrid::Extent TextGrid::BlankExtent(int level) const {
    const QSize size = m_metrics.CharacterSize(CharacterCell(' ', {}), level, m_mode);
    if (m_mode == WritingMode::Manuscript) {
        return {kManuscriptPitch.along, page::WholeSquares(size.height(), kManuscriptPitch.across)};
    }
    return {size.width(), size.height()};
}

std::size_t TextGrid::CountPageCells() const {
    std::size_t count = 0;
    for (int row = 0; row < kRows; ++row) {
        const bool beyondPage = IsVertical() ? GetRowPos(row) < 0 : GetRowPos(row) > kPageHeight;
        count += beyondPage ? 0 : m_rows[row].count;
    }
    return count;
}

std::size_t TextGrid::CellsPastPage() const {
    std::size_t onPage = 0;
    for (int row = 0; row < kRows && RowEndsOnPage(row); ++row) {
        onPage += m_rows[row].count;
    }
    return m_text.cells.size() - onPage;
}

std::span<const CellRecord> TextGrid::RowCells(int row) const {
    return std::span(m_text.cells).subspan(m_rows[row].first, m_rows[row].count);
}

bool TextGrid::EndsParagraph(int row) const {
    return m_rows[row].count > 0 && RowCells(row).back().kind == CellKind::RowEnd;
}

CellRecord TextGrid::CellAt(GridPos pos) const {
    const bool inText = pos.row >= 0 && pos.row < kRows && pos.column >= 0 && pos.column < m_rows[pos.row].count;
    return inText ? RowCells(pos.row)[pos.column] : CellRecord();
}

std::size_t TextGrid::IndexOf(GridPos pos) const {
    return m_rows[pos.row].first + std::min(pos.column, m_rows[pos.row].count);
}

GridPos TextGrid::PositionOf(std::size_t index) const {
    for (int row = 0; row < kRows; ++row) {
        const std::size_t end = m_rows[row].first + m_rows[row].count;
        const bool behindLastCell = index == end && end == m_text.cells.size() && !EndsParagraph(row);
        if (index < end || behindLastCell) {
            return {static_cast<int>(index - m_rows[row].first), row};
        }
    }
    return {m_rows.back().count, kRows - 1};
}

int TextGrid::GetCellPos(GridPos pos) const {
    const bool inGrid = pos.row >= 0 && pos.row < kRows && pos.column >= 0 && pos.column <= kColumns;
    return inGrid ? m_rows[pos.row].positions[pos.column] : 0;
}

int TextGrid::GetRowPos(int row) const {
    return row >= 0 && row <= kRows ? m_rowPositions[row] : 0;
}

bool TextGrid::RowBeginsOnPage(int row) const {
    return row < kRows && (IsVertical() ? GetRowPos(row) > 0 : GetRowPos(row) < kPageHeight);
}

bool TextGrid::RowEndsOnPage(int row) const {
    const int gap = m_mode == WritingMode::Manuscript ? kManuscriptColumnGap : 0;
    return row < kRows && (IsVertical() ? GetRowPos(row + 1) + gap >= 0 : GetRowPos(row + 1) < kPageHeight);
}

bool TextGrid::HoldsCaret(GridPos pos) const {
    return pos.column < kColumns && NewFlow().HoldsCaret(GetCellPos(pos));
}

bool TextGrid::HasRoomForRowEnd(int row) const {
    const int count = m_rows[row].count;
    return count < kColumns && NewFlow().HoldsParagraphEnd(GetCellPos({count, row}));
}

std::optional<GridPos> TextGrid::HitTest(QPoint point, bool rounding) const {
    const bool manuscript = m_mode == WritingMode::Manuscript;
    const int nearReach = manuscript ? kManuscriptReachRight : 0;
    const int farReach = manuscript ? kManuscriptColumnGap - kManuscriptReachLeft : 0;
    for (int row = 0; row < kRows; ++row) {
        const int near = GetRowPos(row);
        const int far = GetRowPos(row + 1);
        if (IsVertical() ? near + nearReach >= point.x() && point.x() > far + farReach
                         : near <= point.y() && point.y() < far) {
            return HitInRow(row, IsVertical() ? point.y() : point.x(), rounding);
        }
    }
    return std::nullopt;
}

std::optional<GridPos> TextGrid::HitInRow(int row, int along, bool rounding) const {
    const auto& positions = m_rows[row].positions;
    const auto behind = std::ranges::upper_bound(positions, along);
    if (behind == positions.begin() || behind == positions.end()) {
        return std::nullopt;
    }
    const bool inLastThird = along > *behind - (*behind - *(behind - 1)) / 3;
    GridPos pos{static_cast<int>(behind - positions.begin()) - (rounding && inLastThird ? 0 : 1), row};
    while (!HoldsCaret(pos)) {
        --pos.column;
    }
    return pos;
}

QPoint TextGrid::CellOrigin(GridPos pos) const {
    return IsVertical() ? QPoint(GetRowPos(pos.row), GetCellPos(pos)) : QPoint(GetCellPos(pos), GetRowPos(pos.row));
}

QRect TextGrid::CellArea(GridPos pos) const {
    const bool inText = pos.row >= 0 && pos.row < kRows && pos.column >= 0 && pos.column < m_rows[pos.row].count;
    return inText ? m_areas[IndexOf(pos)] : QRect();
}

QRect TextGrid::ObjectRect(GridPos pos, QSize size) const {
    return {CellOrigin(pos) - QPoint(IsVertical() ? size.width() : 0, 0), size};
}

QRect TextGrid::SpanRect(int row, int from, int to) const {
    const int near = GetRowPos(row);
    if (!IsVertical()) {
        return {from, near, to - from, GetRowPos(row + 1) - near};
    }
    const int width = m_mode == WritingMode::Manuscript ? kManuscriptColumnWidth : near - GetRowPos(row + 1);
    return {near - width, from, width, to - from};
}

QRect TextGrid::GetCaretRect(GridPos pos) const {
    const QRect span = SpanRect(pos.row, GetCellPos(pos), GetCellPos(pos) + kCaretThickness);
    switch (m_mode) {
    case WritingMode::Horizontal: return span.adjusted(0, 0, 0, -1);
    case WritingMode::Vertical: return span.adjusted(1, 0, 0, 0);
    case WritingMode::Manuscript: break;
    }
    return span;
}

std::vector<QRect> TextGrid::RangeRects(GridPos start, GridPos end) const {
    std::vector<QRect> rects;
    for (int row = start.row; row <= end.row; ++row) {
        const QRect rect =
            SpanRect(row, row == start.row ? GetCellPos(start) : 0, row == end.row ? GetCellPos(end) : RowLength());
        if (!rect.isEmpty()) {
            rects.push_back(rect);
        }
    }
    return rects;
}

}  // namespace kuralim::editor
