#pragma once

#include <QRect>

#include "formats/note/note.h"

namespace kuralim::page {

/// The side of the mark that stands for a sound, a video or another file.
inline constexpr int kObjectMarkSize = 28;

/// The cursor that text and objects share. Lines fill the page from the top, columns from the right. Each Place gives
/// the item's rectangle in page units and moves on behind it.
class Flow {
public:
    /// `lineGap` is added between lines. A grid with a pitch of zero is no grid.
    Flow(WritingMode mode, ManuscriptGrid grid, int lineGap);

    bool IsVertical() const { return m_vertical; }
    /// False once the cursor has left the page for good.
    bool IsOnPage() const { return m_across <= (m_vertical ? kTextWidth : kPageHeight); }

    QRect PlaceCharacter(int advance, int depth);
    /// `depth` is that of a character in the current font.
    void EndParagraph(int depth);
    /// A picture, mark or video. On a grid it takes whole cells, as in the editor.
    QRect PlaceObject(QSize size);

private:
    int LineLength() const { return m_vertical ? kPageHeight : kTextWidth; }
    /// The item's extent along the line as width, across it as height.
    QSize Turned(QSize size) const { return m_vertical ? size.transposed() : size; }
    /// Wraps unless `step` still fits into the line, and moves on by it.
    QRect Place(QSize turned, int step);
    void NewLine();
    /// Whole cells of the grid, always more than `length`.
    int CellsBeyond(int length) const;

    bool m_vertical;
    bool m_onGrid;
    ManuscriptGrid m_grid;
    int m_lineGap;
    /// From the start of the line.
    int m_along = 0;
    /// From the top of the page, or from the right edge of the first column.
    int m_across = 0;
    int m_lineDepth = 0;
};

}  // namespace kuralim::page
