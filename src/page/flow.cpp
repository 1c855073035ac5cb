#include "page/flow.h"

#include <algorithm>

namespace kuralim::page {
namespace {

// Old notes were laid out in character columns: 80 of them to a line of text, of which a picture may fill 76.
constexpr int kColumnWidth = 8;
constexpr int kTextColumns = 80;
constexpr int kPictureColumns = 76;

}  // namespace

int WholeSquares(int length, int pitch) {
    return pitch * (length / pitch + 1);
}

Flow::Flow(WritingMode mode, ManuscriptGrid grid, int lineGap)
    : m_vertical(mode != WritingMode::Horizontal),
      m_onGrid(mode == WritingMode::Manuscript && grid.across > 0 && grid.along > 0),
      m_grid(grid),
      m_lineGap(lineGap) {}

Flow Flow::InColumns() {
    Flow flow(WritingMode::Horizontal, {}, 0);
    flow.m_inColumns = true;
    return flow;
}

bool Flow::HoldsParagraphEnd(int start) const {
    // Lines of old notes are 80 columns of 8 pixels, so its end never took a line of its own there.
    return m_inColumns || !Wraps(start, CharacterStep(kParagraphEndAdvance));
}

Placement Flow::PlaceCharacter(int advance, int depth) {
    const int step = CharacterStep(advance);
    return Place({step, depth}, step);
}

Placement Flow::PlaceColumnCharacter(int bytes, bool wide) {
    const int step = (wide ? 2 : 1) * kColumnWidth;
    return Place({step, 0}, step, m_along + bytes * kColumnWidth > kTextColumns * kColumnWidth);
}

Placement Flow::EndParagraph(int depth) {
    const int step = CharacterStep(kParagraphEndAdvance);
    const Placement mark = Place({step, depth}, step, !HoldsParagraphEnd(m_along));
    NewLine();
    return mark;
}

Placement Flow::PlaceObject(QSize size) {
    const int length = Turned(size).width();
    const Placement place = Place(Turned(size), m_onGrid ? WholeSquares(length, m_grid.along) : length);
    if (IsLineFull()) {
        NewLine();
    }
    return place;
}

Placement Flow::PlacePicture(QSize size) {
    if (!m_inColumns) {
        return PlaceObject(size);
    }
    const int step = size.width() / kColumnWidth * kColumnWidth;
    return Place(size, step, m_along > 0 && m_along + step > kPictureColumns * kColumnWidth);
}

void Flow::BreakLine() {
    if (m_lineHoldsItems) {
        NewLine();
    }
}

Placement Flow::Place(QSize turned, int step, bool wraps) {
    if (wraps) {
        NewLine();
    }
    m_lineDepth = std::max(m_lineDepth, turned.height());
    m_lineHoldsItems = true;
    const QPoint corner =
        m_vertical ? QPoint(kTextWidth - m_across - turned.height(), m_along) : QPoint(m_along, m_across);
    const Placement place{{corner, Turned(turned)}, m_line, m_along, m_along + step};
    m_along += step;
    return place;
}

void Flow::NewLine() {
    const int depth = m_lineDepth + m_lineGap;
    m_across += m_onGrid ? WholeSquares(depth, m_grid.across) : depth;
    m_along = 0;
    m_lineDepth = 0;
    m_lineHoldsItems = false;
    ++m_line;
}

}  // namespace kuralim::page
