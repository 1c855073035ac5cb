#include "page/cell_painter.h"

#include "page/fonts.h"
#include "page/scaling.h"

namespace kuralim::page {

GlyphStyle CellTextStyle(const NoteFont& font, WritingMode mode, const ManuscriptGrid& grid,
                         const DeskSettings::Drawing& drawing, bool bold, bool italic) {
    constexpr int kManuscriptPoints = 12;
    // Other pitches are no manuscript paper of the editor's, and keep the note's sizes.
    const bool isManuscript = mode == WritingMode::Manuscript && grid == ManuscriptGrid();
    return {.face = font.face,
            .pixelSize = PixelsOfPoints(isManuscript || font.points < 1 ? kManuscriptPoints : font.points),
            .bold = bold,
            .italic = italic,
            .vertical = mode != WritingMode::Horizontal,
            .squareCells = drawing.mojiHeight2Width};
}

bool OpensLink(const TextToken& token) {
    return token.kind == TextToken::Kind::TargetLink || (token.kind == TextToken::Kind::PageLink && token.number != 0);
}

QPoint CellCorner(const QRect& cell, bool vertical) {
    return vertical ? QPoint(cell.x() + cell.width(), cell.y()) : cell.topLeft();
}

void DrawCellCharacter(QPainter& painter, const DeskSettings::Drawing& /*drawing*/, const GlyphFont& font,
                       const QRect& cell, bool vertical, std::uint16_t code, const CellColours& colours, bool isLink,
                       double scale) {
    font.Draw(painter, Scaled(CellCorner(cell, vertical), scale), code, isLink ? colours.link : colours.own);
}

}  // namespace kuralim::page
