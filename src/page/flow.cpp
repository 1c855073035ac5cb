#include "page/flow.h"

#include <algorithm>

namespace kuralim::page {
namespace {

/// The room that the editor gives the end of a paragraph.
constexpr int kParagraphEndAdvance = 10;

}  // namespace

Flow::Flow(WritingMode mode, ManuscriptGrid grid, int lineGap)
    : m_vertical(mode != WritingMode::Horizontal),
      m_onGrid(mode == WritingMode::Manuscript && grid.across > 0 && grid.along > 0),
      m_grid(grid),
      m_lineGap(lineGap) {}

QRect Flow::PlaceCharacter(int advance, int depth) {
    const int step = m_onGrid ? m_grid.along : advance;
    m_lineDepth = std::max(m_lineDepth, depth);
    return Place({step, depth}, step);
}

void Flow::EndParagraph(int depth) {
    PlaceCharacter(kParagraphEndAdvance, depth);
    NewLine();
}

QRect Flow::PlaceObject(QSize size) {
    const int length = Turned(size).width();
    const QRect place = Place(Turned(size), m_onGrid ? CellsBeyond(length) : length);
    if (m_along >= LineLength()) {
        NewLine();
    }
    return place;
}

QRect Flow::Place(QSize turned, int step) {
    if (m_along + step >= LineLength() && m_along > 0) {
        NewLine();
    }
    m_lineDepth = std::max(m_lineDepth, turned.height());
    const QPoint corner =
        m_vertical ? QPoint(kTextWidth - m_across - turned.height(), m_along) : QPoint(m_along, m_across);
    m_along += step;
    return {corner, Turned(turned)};
}

void Flow::NewLine() {
    const int depth = m_lineDepth + m_lineGap;
    m_across += m_onGrid ? m_grid.across * ((depth + m_grid.across) / m_grid.across) : depth;
    m_along = 0;
    m_lineDepth = 0;
}

int Flow::CellsBeyond(int length) const {
    return m_grid.along * ((length + m_grid.along) / m_grid.along);
}

}  // namespace kuralim::page
