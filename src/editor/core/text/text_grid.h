#pragma once

#include <QRect>
#include <array>
#include <optional>
#include <vector>

#include "editor/core/text/flow_text.h"
#include "page/flow.h"

namespace kuralim::editor {

/// A place in the grid. In vertical writing a row is a column on the screen. Ordered as it is read.
struct GridPos {
    int column = 0;
    int row = 0;

    bool operator==(const GridPos&) const = default;
    auto operator<=>(const GridPos& other) const {
        return row != other.row ? row <=> other.row : column <=> other.column;
    }
};

/// Tells the grid how large things are at zoom 1.
class CellMetrics {
public:
    virtual ~CellMetrics() = default;
    /// The width is along the row, whatever the writing mode.
    virtual QSize CharacterSize(const CellRecord& character, int level, WritingMode mode) const = 0;
    /// As it stands on the screen.
    virtual QSize ObjectSize(const CellRecord& object) const = 0;
};

/// The page's text broken into 50 rows of 100 cells, in page pixels. Blank cells go on behind the text and below it,
/// so that the caret can stand anywhere.
class TextGrid {
public:
    static constexpr int kRows = 50;
    static constexpr int kColumns = 100;

    /// Lay a text out before asking anything.
    explicit TextGrid(const CellMetrics& metrics) : m_metrics(metrics) {}

    /// Takes the text and breaks it into rows. Manuscript paper has font level 0 throughout.
    void LayoutRecords(FlowText text, WritingMode mode);
    const FlowText& Text() const { return m_text; }
    WritingMode GetWritingMode() const { return m_mode; }
    bool IsVertical() const { return m_mode != WritingMode::Horizontal; }

    /// The cells that find no room in the grid, or in a note's paragraph. They stay in the text.
    std::size_t Excess() const { return m_excess; }
    /// The cells in rows that begin on the page.
    std::size_t CountPageCells() const;
    /// The cells behind the last row that ends on the page. Typing cannot follow them there, and the page shows them
    /// cut or not at all.
    std::size_t CellsPastPage() const;

    std::span<const CellRecord> RowCells(int row) const;
    bool EndsParagraph(int row) const;
    int ParagraphOfRow(int row) const { return m_rows[row].paragraph; }
    int LevelOfRow(int row) const { return m_text.levels[ParagraphOfRow(row)]; }
    /// An empty cell for a blank place.
    CellRecord CellAt(GridPos pos) const;
    /// The index in the text of the first cell at or behind `pos`.
    std::size_t IndexOf(GridPos pos) const;
    /// For the end of the text, the place behind its last cell.
    GridPos PositionOf(std::size_t index) const;

    /// Where a cell begins along its row; 0 outside the grid.
    int GetCellPos(GridPos pos) const;
    /// The top edge of a row, or the right edge of a column; 0 outside the grid.
    int GetRowPos(int row) const;
    /// Where rows wrap.
    int RowLength() const { return NewFlow().LineLength(); }
    bool RowBeginsOnPage(int row) const;
    bool RowEndsOnPage(int row) const;
    /// Whether the place lies before the end of its row.
    bool HoldsCaret(GridPos pos) const;
    /// Whether a row end would still find room behind the row's cells.
    bool HasRoomForRowEnd(int row) const;

    /// With `rounding`, the last third of a cell counts as the place behind it.
    std::optional<GridPos> HitTest(QPoint point, bool rounding) const;
    /// The same within one row.
    std::optional<GridPos> HitInRow(int row, int along, bool rounding) const;

    /// The corner that a cell is drawn from: top left, or top right in vertical writing.
    QPoint CellOrigin(GridPos pos) const;
    /// Where Flow placed the cell, as every painter of a page draws it; empty for a blank place.
    QRect CellArea(GridPos pos) const;
    /// An object of that size standing at `pos`.
    QRect ObjectRect(GridPos pos, QSize size) const;
    QRect GetCaretRect(GridPos pos) const;
    /// One rectangle for each row of the range.
    std::vector<QRect> RangeRects(GridPos start, GridPos end) const;

private:
    struct Extent {
        int advance = 0;
        int depth = 0;
    };

    struct Row {
        std::size_t first = 0;
        int count = 0;
        int paragraph = 0;
        std::array<int, kColumns + 1> positions{};
    };

    /// Manuscript paper always has the editor's own grid.
    page::Flow NewFlow() const;
    page::Placement Place(page::Flow& flow, const CellRecord& cell, int level) const;
    /// A blank, as a space of the level.
    Extent BlankExtent(int level) const;
    void OpenRow(int row, std::size_t first, int paragraph);
    /// Gives the cells behind the row's content blank places.
    void CloseRow(int row, int farEdge);
    QRect SpanRect(int row, int from, int to) const;

    const CellMetrics& m_metrics;
    FlowText m_text;
    WritingMode m_mode = WritingMode::Horizontal;
    std::array<Row, kRows> m_rows;
    std::array<int, kRows + 1> m_rowPositions{};
    /// By the index of the cell in the text.
    std::vector<QRect> m_areas;
    std::size_t m_excess = 0;
};

}  // namespace kuralim::editor
