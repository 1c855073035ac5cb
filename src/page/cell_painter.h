#pragma once

#include <QColor>
#include <QRect>

#include "formats/desk_settings.h"
#include "formats/note/text_tokens.h"
#include "page/glyphs.h"

// The characters of a page, for every program that draws one.

namespace kuralim::page {

/// How text of `font` looks on a page of `mode` and `grid`. Manuscript text is 12 points whatever the note's fonts say,
/// and so is text of a font without a size.
GlyphStyle CellTextStyle(const NoteFont& font, WritingMode mode, const ManuscriptGrid& grid,
                         const DeskSettings::Drawing& drawing, bool bold, bool italic);

/// Whether the text behind a jump button's sequence is link text; a link to page 0 names none.
bool OpensLink(const TextToken& token);

/// Link text takes the page's link colour, all other text its own.
struct CellColours {
    QColor own;
    QColor link;
};

/// The corner that a character placed at `cell` is drawn from: top left, or top right in vertical writing.
QPoint CellCorner(const QRect& cell, bool vertical);

/// Draws a character that Flow placed at `cell`, in page units, with the painter's pixels `scale` times as large. It
/// takes `drawing` whole and whether the character is link text, so that a setting of how text looks is followed here
/// alone.
void DrawCellCharacter(QPainter& painter, const DeskSettings::Drawing& drawing, const GlyphFont& font,
                       const QRect& cell, bool vertical, std::uint16_t code, const CellColours& colours, bool isLink,
                       double scale);

}  // namespace kuralim::page
