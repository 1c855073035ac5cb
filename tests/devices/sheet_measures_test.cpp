#include "devices/sheet_measures.h"

#include <gmock/gmock.h>

#include <QImage>
#include <array>

namespace kuralim::desktop {
namespace {

QImage SheetAt(int dpi) {
    QImage sheet(QSize(2480, 3508) * dpi / 300, QImage::Format_RGB32);
    const int perMetre = qRound(dpi / 0.0254);
    sheet.setDotsPerMeterX(perMetre);
    sheet.setDotsPerMeterY(perMetre);
    return sheet;
}

// Every band, cell and heading of a sheet is counted in these lines, so a pixel here moves everything printed.
TEST(SheetFonts, SizeTheLinesToTheNearestPixelInEachProgramsFaceAndMeasureThemOnThePrinter) {
    const struct {
        SheetLettering lettering;
        const char* family;
        int dpi;
        /// The band's, the small lines', the bold line's and the title's pixels.
        std::array<int, 4> pixels;
    } cases[] = {
        {{.face = "ＭＳ ゴシック"}, "Ume Gothic", 300, {42, 42, 58, 83}},
        {{.face = "ＭＳ 明朝", .smallPoints = 11}, "Ume Mincho", 300, {42, 46, 58, 83}},
        {{.face = "ＭＳ ゴシック"}, "Ume Gothic", 100, {14, 14, 19, 28}},
        {{.face = "ＭＳ 明朝", .smallPoints = 11}, "Ume Mincho", 100, {14, 15, 19, 28}},
    };
    for (const auto& [lettering, family, dpi, pixels] : cases) {
        SCOPED_TRACE(std::string(lettering.face) + " at " + std::to_string(dpi) + " dpi");
        const QImage sheet = SheetAt(dpi);
        const SheetFonts fonts(sheet, lettering);
        EXPECT_EQ(fonts.Band().family(), family);
        const std::array<const QFont*, 4> each{&fonts.Band(), &fonts.Small(), &fonts.Bold(), &fonts.Title()};
        for (std::size_t index = 0; index < each.size(); ++index) {
            EXPECT_EQ(each[index]->pixelSize(), pixels[index]) << index;
        }
        EXPECT_EQ(fonts.Bold().weight(), QFont::Bold);
        EXPECT_TRUE(fonts.Title().underline());

        const SheetMeasures& measures = fonts.Measures();
        EXPECT_EQ(measures.paper, sheet.size());
        EXPECT_EQ(measures.dpi, dpi);
        // The Ume faces' lines are as high as their pixels.
        EXPECT_EQ(measures.bandLine, pixels[0]);
        EXPECT_EQ(measures.smallLine, pixels[1]);
        EXPECT_EQ(measures.boldLine, pixels[2]);
        EXPECT_EQ(measures.titleLine, pixels[3]);
    }
}

}  // namespace
}  // namespace kuralim::desktop
