#pragma once

#include <QColor>
#include <QRect>

#include "formats/desk_settings.h"
#include "page/glyphs.h"

// The characters of a page, for every program that draws one.

namespace kuralim::page {

/// The corner that a character placed at `cell` is drawn from: top left, or top right in vertical writing.
QPoint CellCorner(const QRect& cell, bool vertical);

/// Draws a character that Flow placed at `cell`, in page units, with the painter's pixels `scale` times as large. It
/// takes `drawing` whole and whether the character is link text, so that a setting of how text looks is followed here
/// alone.
void DrawCellCharacter(QPainter& painter, const DeskSettings::Drawing& drawing, const GlyphFont& font,
                       const QRect& cell, bool vertical, std::uint16_t code, const QColor& colour, bool isLink,
                       double scale);

}  // namespace kuralim::page
