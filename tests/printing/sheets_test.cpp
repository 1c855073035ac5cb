#include <gmock/gmock.h>

#include <QImage>
#include <QPainter>

#include "formats/map_label.h"
#include "kit/places.h"
#include "kit/qt/sample_pictures.h"
#include "printing/sheets/map_image.h"
#include "printing/sheets/sheet_layout.h"
#include "printing/sheets/sheet_painter.h"

namespace kuralim::printing {
namespace {

using enum desktop::SheetLayout;

SheetGrid GridOn(QSize upright, desktop::SheetLayout layout) {
    const QSize paper = desktop::OrientationOf(layout) == QPageLayout::Portrait ? upright : upright.transposed();
    return {{.sheet = {.layout = layout}},
            {.paper = paper, .bandLine = 83, .smallLine = 83, .boldLine = 117, .titleLine = 167}};
}

TEST(SheetGrid, PlacesTheLastImageOfEachLayoutOnA4) {
    const std::pair<desktop::SheetLayout, QRect> cases[] = {
        {OneLandscape, {202, 498, 6395, 4093}},    {FourLandscape, {3563, 2627, 3067, 1963}},
        {OnePortrait, {6, 1979, 4828, 3091}},      {TwoPortrait, {123, 3605, 4593, 2941}},
        {EightPortrait, {2547, 5157, 2166, 1387}},
    };
    for (const auto& [layout, last] : cases) {
        const QRect slot = GridOn({4840, 6800}, layout).Slot(desktop::PagesPerSheet(layout) - 1);
        EXPECT_EQ(slot, last) << slot.x() << ' ' << slot.y() << ' ' << slot.width() << ' ' << slot.height();
    }
}

TEST(SheetGrid, KeepsImagesApartAndOnPaperOfAnyShape) {
    for (const QSize paper : {QSize(2000, 9000), QSize(5000, 5100), QSize(2400, 3400)}) {
        for (const auto layout : {OneLandscape, FourLandscape, OnePortrait, TwoPortrait, EightPortrait}) {
            const SheetGrid grid = GridOn(paper, layout);
            const bool upright = desktop::OrientationOf(layout) == QPageLayout::Portrait;
            QRegion free(QRect({0, 0}, upright ? paper : paper.transposed()));
            for (int slot = 0; slot < desktop::PagesPerSheet(layout); ++slot) {
                EXPECT_TRUE(QRegion(grid.Slot(slot)).subtracted(free).isEmpty());
                free -= grid.Slot(slot);
            }
        }
    }
}

TEST(SheetHeading, UnderlinesTheTitleFromItsFirstCharacter) {
    QImage sheet(1100, 200, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    const SheetPainter painter(sheet, {});
    QPainter drawing(&sheet);
    painter.DrawHeading(drawing, {.title = " 作文集", .sheetNumber = "1/2"});
    drawing.end();
    const auto isInk = [&](int x, int y) { return qGray(sheet.pixel(x, y)) < 128; };
    // The underline is the row of the longest run of ink in the title's half of the sheet.
    int lineRow = -1;
    int lineStart = 0;
    int longest = 0;
    for (int y = 0; y < sheet.height(); ++y) {
        for (int x = 0, run = 0; x < sheet.width() / 2; ++x) {
            run = isInk(x, y) ? run + 1 : 0;
            if (run > longest) {
                longest = run;
                lineRow = y;
                lineStart = x - run + 1;
            }
        }
    }
    ASSERT_GT(longest, 40);
    int titleStart = sheet.width();
    for (int y = 0; y < lineRow - 2; ++y) {
        for (int x = 0; x < titleStart; ++x) {
            if (isInk(x, y)) {
                titleStart = x;
            }
        }
    }
    EXPECT_GE(lineStart, titleStart - 2) << "the title's ink begins at " << titleStart;
}

TEST(MapImage, FillsALabelAtItsPlaceUnlessTheFillIsTransparent) {
    const kit::ScratchFolder folder;
    const Path picture = folder.Put("MAP.PNG", kit::SolidPng(400, 300, Qt::green));
    for (const auto& [fill, shown] : {std::pair(9, Qt::red), std::pair(kMapTransparent, Qt::green)}) {
        MapImage map({.cardFillColour = fill});
        ASSERT_TRUE(map.LoadMapPicture(picture));
        map.DrawMapLabel({{1, 0}, {{"MAPY", "50"}}});
        const auto colourAt = [&](int x, int y) {
            return map.Image().pixelColor(QPoint(x, y) * (map.Image().width() / 1565));
        };
        EXPECT_EQ(colourAt(10, 50), shown);
        EXPECT_EQ(colourAt(9, 50), Qt::green);
        EXPECT_EQ(colourAt(500, 500), Qt::white);
    }
}

TEST(MapImage, LabelsTakeTheirPartsFromTheMapTag) {
    const kit::ScratchFolder folder;
    const TaggedRecord entry{{"FRMN", "山田　花子"}, {"TITL", "あさがお"}};
    const std::pair<std::optional<Sjis>, Sjis> cases[] = {
        {std::nullopt, "あさがお"},
        {"garbage", "あさがお"},
        {"HEADMAPK0041000++++", "花子"},
        {"HEADMAPK0040100++++", "山田"},
        {"HEADMAPK0041110++++", "山田花子:あさが"},
        {"HEADMAPK0040110MTSN0012++++", "山田"},
        {"HEADMAPK0040011MTSN0013++++", "あさが"},
    };
    for (const auto& [tags, label] : cases) {
        if (tags) {
            folder.Put("MAP.TAG", *tags);
        }
        EXPECT_EQ(MakeLabelText(entry, ReadMapSettings(folder.Root())), label) << tags.value_or("none");
    }
}

}  // namespace
}  // namespace kuralim::printing
