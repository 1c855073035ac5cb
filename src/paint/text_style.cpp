#include "paint/text_style.h"

#include <QPainter>
#include <algorithm>

#include "page/fonts.h"
#include "page/glyphs.h"
#include "paint/raster/area.h"

namespace kuralim::paint {
namespace {

int PixelSizeOf(const TextFont& font) {
    constexpr int kMostPoints = 999;
    return page::PixelsOfPoints(std::clamp(font.points, 1, kMostPoints));
}

page::GlyphStyle GlyphStyleOf(const TextStyle& style) {
    return {.face = style.font.face,
            .pixelSize = PixelSizeOf(style.font),
            .bold = style.font.bold,
            .italic = style.font.italic,
            .vertical = style.vertical,
            .antialiased = false};
}

/// Each line up to its first control character.
std::vector<Sjis> LinesOf(const Sjis& text) {
    std::vector<Sjis> lines = text.Lines();
    for (Sjis& line : lines) {
        const auto control = std::ranges::find_if(line.View(), [](std::uint8_t byte) { return byte < ' '; });
        line = line.Mid(0, control - line.View().begin());
    }
    return lines;
}

QSize Measure(const TextStyle& style, const page::GlyphFont& font) {
    // Slanted and thickened letters reach beyond their cells.
    const int overhang = (style.font.italic ? font.Depth() / 4 : 0) + (style.font.bold ? 1 : 0);
    QSize size(1, 0);
    for (const Sjis& line : LinesOf(style.text)) {
        size = {std::max(size.width(), font.Advance(line) + overhang), size.height() + font.Depth()};
    }
    return style.vertical ? size.transposed() : size;
}

void DrawTextLine(QPainter& painter, const TextStyle& style, const page::GlyphFont& font, QPoint corner,
                  const Sjis& line) {
    font.Draw(painter, corner, line, Qt::black);
    const int thickness = std::max(1, font.Depth() / 16);
    const int length = font.Advance(line);
    const auto rule = [&](int depth) {
        painter.fillRect(style.vertical ? QRect(corner.x() - depth - thickness, corner.y(), thickness, length)
                                        : QRect(corner.x(), corner.y() + depth, length, thickness),
                         Qt::black);
    };
    if (style.font.underline) {
        rule(font.Depth() - thickness);
    }
    if (style.font.strikeOut) {
        rule(font.Depth() / 2);
    }
}

}  // namespace

QFont TextFont::ToFont() const {
    QFont font = page::FontOfFace(face, PixelSizeOf(*this));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}

QSize MeasureText(const TextStyle& style) {
    return Measure(style, page::GlyphFont(GlyphStyleOf(style)));
}

QImage RenderText(const TextStyle& style, pictures::Color color, QSize limit) {
    const page::GlyphFont font(GlyphStyleOf(style));
    const QSize size = Measure(style, font);
    QImage image(size.expandedTo({1, 1}).boundedTo(limit), QImage::Format_ARGB32);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    QPoint corner(style.vertical ? size.width() : 0, 0);
    for (const Sjis& line : LinesOf(style.text)) {
        DrawTextLine(painter, style, font, corner, line);
        corner += style.vertical ? QPoint(-font.Depth(), 0) : QPoint(0, font.Depth());
    }
    painter.end();

    // Some glyphs are smoothed whatever their font says.
    for (pictures::Pixel& pixel : std::span(RowOf(image, 0), image.width() * image.height())) {
        pixel = pictures::AlphaOf(pixel) >= 128 ? pictures::ToPixel(color) : 0;
    }
    return image;
}

}  // namespace kuralim::paint
