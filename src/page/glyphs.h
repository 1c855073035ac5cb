#pragma once

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <compare>
#include <map>
#include <memory>
#include <unordered_map>

#include "base/sjis.h"

class QPainter;

// Measures and draws a note's characters one by one, so that every program puts them in the same cells.
// A character is its CP932 code, as Sjis::Codes() gives it. Fonts stay in the thread that made them.

namespace kuralim::page {

class VerticalForms;

struct GlyphStyle {
    Sjis face = "ＭＳ ゴシック";
    /// At zoom 1; see PixelsOfPoints.
    int pixelSize = 16;
    bool bold = false;
    bool italic = false;
    /// Full-width characters stand upright, in their vertical forms; half-width ones are turned clockwise.
    bool vertical = false;
    /// The setting MojiHeight2Width: a cell is as wide as it is high, or half that, also in a proportional face.
    bool squareCells = false;
    /// Off for text that becomes part of a drawing, where fills need hard edges.
    bool antialiased = true;

    auto operator<=>(const GlyphStyle&) const = default;
};

/// One style at one zoom. Measures are whole pixels at zoom 1, whatever the zoom, so lines break alike everywhere.
class GlyphFont {
public:
    explicit GlyphFont(const GlyphStyle& style, double zoom = 1.0);
    ~GlyphFont();

    /// The extent of every cell across the line or column.
    int Depth() const { return m_depth; }
    /// The extent of the character's cell along the line or column.
    int Advance(std::uint16_t code) const { return Find(code).advance; }
    int Advance(const Sjis& text) const;

    /// `corner` is in the painter's coordinates, already zoomed: the cell's top left corner, or its top right one in
    /// vertical writing. Leaves the painter's pen set to `colour`.
    void Draw(QPainter& painter, QPointF corner, std::uint16_t code, const QColor& colour) const;
    /// Draws one line or column, cell after cell.
    void Draw(QPainter& painter, QPointF corner, const Sjis& text, const QColor& colour) const;

    /// The zoomed font, for text that Qt lays out.
    const QFont& Font() const { return m_font; }

private:
    struct Glyph {
        QChar character;
        /// 0 when another font has to supply the character.
        quint32 index = 0;
        int advance = 0;
    };

    const Glyph& Find(std::uint16_t code) const;
    int Measure(QChar character, bool fullWidth) const;
    void DrawAtBaseline(QPainter& painter, QPointF origin, const Glyph& glyph) const;

    GlyphStyle m_style;
    double m_zoom;
    QFont m_unzoomedFont;
    QFont m_font;
    QRawFont m_rawFont;
    bool m_fixedPitch = false;
    int m_depth = 0;
    double m_ascent = 0;
    std::unique_ptr<VerticalForms> m_verticalForms;
    mutable QGlyphRun m_run;
    mutable std::unordered_map<std::uint16_t, Glyph> m_glyphs;
};

/// Keeps the fonts that a page has used, since making one is slow.
class GlyphFonts {
public:
    /// Valid until the next call: the cache is emptied when it grows large.
    const GlyphFont& Get(const GlyphStyle& style, double zoom = 1.0);

private:
    std::map<std::pair<GlyphStyle, double>, GlyphFont> m_fonts;
};

}  // namespace kuralim::page
