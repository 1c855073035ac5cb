#include "page/flow.h"

#include <algorithm>

namespace kuralim::page {
namespace {

/// The room that the editor gives the end of a paragraph.
constexpr int kParagraphEndAdvance = 10;

}  // namespace

int WholeSquares(int length, int pitch) {
    return pitch * (length / pitch + 1);
}

Flow::Flow(WritingMode mode, ManuscriptGrid grid, int lineGap)
    : m_vertical(mode != WritingMode::Horizontal),
      m_onGrid(mode == WritingMode::Manuscript && grid.across > 0 && grid.along > 0),
      m_grid(grid),
      m_lineGap(lineGap) {}

bool Flow::HoldsParagraphEnd(int start) const {
    return !Wraps(start, CharacterStep(kParagraphEndAdvance));
}

Placement Flow::PlaceCharacter(int advance, int depth) {
    const int step = CharacterStep(advance);
    return Place({step, depth}, step);
}

Placement Flow::EndParagraph(int depth) {
    const Placement mark = PlaceCharacter(kParagraphEndAdvance, depth);
    NewLine();
    return mark;
}

Placement Flow::PlaceObject(QSize size) {
    const int length = Turned(size).width();
    const Placement place = Place(Turned(size), m_onGrid ? WholeSquares(length, m_grid.along) : length);
    // A full line ends at once.
    if (m_along >= LineLength()) {
        NewLine();
    }
    return place;
}

void Flow::BreakLine() {
    if (m_lineHoldsItems) {
        NewLine();
    }
}

Placement Flow::Place(QSize turned, int step) {
    if (Wraps(m_along, step)) {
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
