#include "page/cell_painter.h"

#include "page/scaling.h"

namespace kuralim::page {

QPoint CellCorner(const QRect& cell, bool vertical) {
    return vertical ? QPoint(cell.x() + cell.width(), cell.y()) : cell.topLeft();
}

void DrawCellCharacter(QPainter& painter, const DeskSettings::Drawing& /*drawing*/, const GlyphFont& font,
                       const QRect& cell, bool vertical, std::uint16_t code, const QColor& colour, bool /*isLink*/,
                       double scale) {
    font.Draw(painter, Scaled(CellCorner(cell, vertical), scale), code, colour);
}

}  // namespace kuralim::page
