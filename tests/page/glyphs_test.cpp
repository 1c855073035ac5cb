#include "page/glyphs.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "page/fonts.h"

namespace kuralim::page {
namespace {

/// Where a character leaves ink when its 32-pixel cell lies at the image's origin.
QRect InkOf(const Sjis& character, bool vertical) {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    GlyphFont({.pixelSize = 32, .vertical = vertical})
        .Draw(painter, QPoint(vertical ? 32 : 0, 0), character, Qt::black);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ink |= qGray(image.pixel(x, y)) < 128 ? QRect(x, y, 1, 1) : QRect();
        }
    }
    return ink;
}

TEST(Glyphs, CellsAreWholePixelsAtAnyZoom) {
    for (const double zoom : {1.0, 1.26, 3.0}) {
        const GlyphFont gothic({.pixelSize = PixelsOfPoints(12), .bold = true}, zoom);
        EXPECT_EQ(gothic.Depth(), 16);
        EXPECT_EQ(gothic.Advance("あ髙aｱ"), 48);
    }
    EXPECT_EQ(GlyphFont({.face = "ＭＳ 明朝", .pixelSize = PixelsOfPoints(28)}).Advance("あa"), 37 + 19);
    EXPECT_EQ(GlyphFont({.face = "無いフォント"}).Advance("i"), 8);
    EXPECT_LT(GlyphFont({.face = "ＭＳ Ｐゴシック", .pixelSize = 13}).Advance("i"), 7);
    EXPECT_EQ(GlyphFont({.face = "ＭＳ Ｐゴシック", .pixelSize = 13, .squareCells = true}).Advance("i"), 7);
}

TEST(Glyphs, VerticalWritingUsesVerticalFormsAndTurnsHalfWidthCharacters) {
    EXPECT_TRUE(QRect(0, 16, 16, 16).contains(InkOf("。", false).center()));
    EXPECT_TRUE(QRect(16, 0, 16, 16).contains(InkOf("。", true).center()));
    EXPECT_GT(InkOf("ー", true).height(), 4 * InkOf("ー", true).width());
    EXPECT_EQ(InkOf("一", true), InkOf("一", false));
    EXPECT_GT(InkOf("l", true).width(), InkOf("l", true).height());
}

}  // namespace
}  // namespace kuralim::page
