#pragma once

#include <QRect>

#include "formats/note/line_wrap.h"
#include "formats/note/note.h"

namespace kuralim::page {

/// The side of the mark that stands for a sound, a video or another file.
inline constexpr int kObjectMarkSize = 28;

/// Whole squares of a grid of `pitch`, always more than `length`.
int WholeSquares(int length, int pitch);

/// Where one item of a page went.
struct Placement {
    /// The item in page units. On a grid a character's cell is one square long.
    QRect area;
    /// The line, or in vertical writing the column, from 0.
    int line = 0;
    /// Along the line from its start: where the item begins, and where the next one would.
    int start = 0;
    int end = 0;
};

/// The one place that decides where each character, picture and object of a page goes, and so where lines wrap:
/// editor, viewer, printing and publishing ask it alike. Lines fill the page from the top, columns from the right.
/// Every Place gives the item's place and moves on behind it.
class Flow {
public:
    /// `lineGap` is added between lines. A grid with a pitch of zero is no grid.
    Flow(WritingMode mode, ManuscriptGrid grid, int lineGap);
    /// Horizontal lines as a published page wraps a note older than version 9704: its characters and plain pictures
    /// go by the character columns of their time (PlaceColumnCharacter, PlacePicture), all else as in any note.
    static Flow InColumns();

    bool IsVertical() const { return m_vertical; }
    /// False once the cursor has left the page for good.
    bool IsOnPage() const { return m_across <= (m_vertical ? kTextWidth : kPageHeight); }
    /// The line that the next item goes into unless it wraps.
    int Line() const { return m_line; }
    /// Where that line begins across the page: its top, or the right edge of its column.
    int LineEdge() const { return m_vertical ? kTextWidth - m_across : m_across; }
    /// Whether an item of `step` that begins at `start` of a line has to go to the next one, by WrapsInLine.
    bool Wraps(int start, int step) const { return WrapsInLine(start, step, LineLength()); }
    /// The text width, or in vertical writing the page's height.
    int LineLength() const { return m_vertical ? kPageHeight : kTextWidth; }
    /// Whether the end of a paragraph that would begin at `start` stays on its line.
    bool HoldsParagraphEnd(int start) const;

    Placement PlaceCharacter(int advance, int depth);
    /// A character of `bytes` in a Flow InColumns: it needs as many columns as it has bytes and takes one, or two when
    /// `wide`.
    Placement PlaceColumnCharacter(int bytes, bool wide);
    /// Places the mark that ends a paragraph and ends the line behind it. `depth` is that of a character in the
    /// current font.
    Placement EndParagraph(int depth);
    /// A picture, mark or video. On a grid it takes whole squares.
    Placement PlaceObject(QSize size);
    /// A picture at its natural size: in columns it takes its whole columns, else it is any object.
    Placement PlacePicture(QSize size);
    /// Whether a line that has come to `along` has no room left for anything; such a line ends at once, whatever the
    /// rule of wrapping.
    bool IsLineFullAt(int along) const { return along >= LineLength(); }
    bool IsLineFull() const { return IsLineFullAt(m_along); }
    /// Whether a caret may stand at `start` of a line: at its start, or before the line is full, on a grid before the
    /// square there fills it. It is apart from the rule of wrapping, so that a change of that moves no caret.
    bool HoldsCaret(int start) const { return start == 0 || !IsLineFullAt(start + (m_onGrid ? m_grid.along : 0)); }
    /// Ends a line that holds items; the next item begins a new one.
    void BreakLine();

private:
    /// The item's extent along the line as width, across it as height.
    QSize Turned(QSize size) const { return m_vertical ? size.transposed() : size; }
    /// Wraps unless `step` still fits into the line, and moves on by it.
    Placement Place(QSize turned, int step) { return Place(turned, step, Wraps(m_along, step)); }
    Placement Place(QSize turned, int step, bool wraps);
    int CharacterStep(int advance) const { return m_onGrid ? m_grid.along : advance; }
    void NewLine();

    bool m_vertical;
    bool m_onGrid;
    bool m_inColumns = false;
    ManuscriptGrid m_grid;
    int m_lineGap;
    int m_line = 0;
    /// From the start of the line.
    int m_along = 0;
    /// From the top of the page, or from the right edge of the first column.
    int m_across = 0;
    int m_lineDepth = 0;
    bool m_lineHoldsItems = false;
};

}  // namespace kuralim::page
