#include "page/glyphs.h"

#include <QFontMetricsF>
#include <QPainter>

#include "page/fonts.h"
#include "page/vertical_forms.h"
#include "pictures/qt_text.h"

namespace kuralim::page {
namespace {

constexpr std::size_t kMostCachedFonts = 64;

bool IsFullWidth(std::uint16_t code) {
    return code > UINT8_MAX;
}

QChar CharacterOf(std::uint16_t code) {
    // On Japanese keyboards and screens this byte is the yen sign.
    if (code == '\\') {
        return u'¥';
    }
    const QString text = ToQt(Sjis().AppendCode(code));
    return text.isEmpty() ? QChar(u'・') : text.front();
}

QFont FontOfStyle(const GlyphStyle& style, double zoom) {
    QFont font = FontOfFace(style.face, static_cast<int>(style.pixelSize * zoom));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(style.antialiased ? QFont::NoSubpixelAntialias : QFont::NoAntialias);
    return font;
}

/// Bold and italic never change a cell. For plain text at zoom 1 this is the drawing font, so Qt loads only one.
QFont MeasuringFont(GlyphStyle style) {
    style.bold = false;
    style.italic = false;
    return FontOfStyle(style, 1.0);
}

}  // namespace

GlyphFont::GlyphFont(const GlyphStyle& style, double zoom)
    : m_style(style),
      m_zoom(zoom),
      m_unzoomedFont(MeasuringFont(style)),
      m_font(FontOfStyle(style, zoom)),
      m_rawFont(QRawFont::fromFont(m_font)),
      m_ascent(m_rawFont.ascent()) {
    const QFontMetricsF metrics(m_unzoomedFont);
    m_fixedPitch = qFuzzyCompare(metrics.horizontalAdvance(u'i'), metrics.horizontalAdvance(u'W'));
    m_depth = m_font.family().startsWith("Ume ") ? m_unzoomedFont.pixelSize() : qRound(metrics.height());
    m_run.setRawFont(m_rawFont);
    m_run.setPositions({QPointF()});
    if (style.vertical) {
        m_verticalForms = std::make_unique<VerticalForms>(m_rawFont);
    }
}

GlyphFont::~GlyphFont() = default;

int GlyphFont::Advance(const Sjis& text) const {
    int advance = 0;
    for (const std::uint16_t code : text.Codes()) {
        advance += Advance(code);
    }
    return advance;
}

void GlyphFont::Draw(QPainter& painter, QPointF corner, std::uint16_t code, const QColor& colour) const {
    if (painter.pen().color() != colour || painter.pen().style() == Qt::NoPen) {
        painter.setPen(colour);
    }
    const Glyph& glyph = Find(code);
    if (!m_style.vertical) {
        DrawAtBaseline(painter, corner + QPointF(0, m_ascent), glyph);
    } else if (IsFullWidth(code)) {
        const double width = m_rawFont.advancesForGlyphIndexes({glyph.index}).value(0).x();
        DrawAtBaseline(painter, corner + QPointF(-(m_depth * m_zoom + width) / 2, m_ascent), glyph);
    } else {
        const QTransform upright = painter.transform();
        painter.translate(corner);
        painter.rotate(90);
        DrawAtBaseline(painter, {0, m_ascent}, glyph);
        painter.setTransform(upright);
    }
}

void GlyphFont::Draw(QPainter& painter, QPointF corner, const Sjis& text, const QColor& colour) const {
    for (const std::uint16_t code : text.Codes()) {
        Draw(painter, corner, code, colour);
        (m_style.vertical ? corner.ry() : corner.rx()) += Advance(code) * m_zoom;
    }
}

void GlyphFont::DrawAtBaseline(QPainter& painter, QPointF origin, const Glyph& glyph) const {
    // On whole pixels the strokes stay crisp.
    const QPointF position = origin.toPoint();
    if (glyph.index == 0) {
        painter.setFont(m_font);
        painter.drawText(position, QString(glyph.character));
        return;
    }
    m_run.setGlyphIndexes({glyph.index});
    painter.drawGlyphRun(position, m_run);
}

const GlyphFont::Glyph& GlyphFont::Find(std::uint16_t code) const {
    const auto [place, isNew] = m_glyphs.try_emplace(code);
    Glyph& glyph = place->second;
    if (isNew) {
        glyph.character = CharacterOf(code);
        glyph.advance = Measure(glyph.character, IsFullWidth(code));
        glyph.index = m_verticalForms && IsFullWidth(code) ? m_verticalForms->GlyphOf(glyph.character)
                                                           : m_rawFont.glyphIndexesForString(glyph.character).value(0);
    }
    return glyph;
}

int GlyphFont::Measure(QChar character, bool fullWidth) const {
    if (m_style.squareCells || m_fixedPitch || (m_style.vertical && fullWidth)) {
        const int full = m_style.squareCells ? m_depth : m_unzoomedFont.pixelSize();
        return fullWidth ? full : (full + 1) / 2;
    }
    return std::max(1, qRound(QFontMetricsF(m_unzoomedFont).horizontalAdvance(character)));
}

const GlyphFont& GlyphFonts::Get(const GlyphStyle& style, double zoom) {
    const std::pair key(style, zoom);
    if (m_fonts.size() >= kMostCachedFonts && !m_fonts.contains(key)) {
        m_fonts.clear();
    }
    return m_fonts.try_emplace(key, style, zoom).first->second;
}

}  // namespace kuralim::page
