#include "devices/sheet_grid.h"

#include <gmock/gmock.h>

#include <QRegion>

#include "formats/note/note.h"

namespace kuralim::desktop {
namespace {

using enum SheetLayout;
using Alone = SheetGridSpec::Alone;
using Several = SheetGridSpec::Several;

// The viewer and batch printing place their images by one rule and differ only in these options.
TEST(SheetGrid, BothProgramsKeepTheShapeTheBandsAndTheOrderOnPaperOfAnyShape) {
    const struct {
        const char* program;
        int smallLine;
        bool large;
        int margin;
        int top;
        int gap;
        int bottom;
        bool fourAcross;
        Alone alone;
        Several several;
        /// The viewer's lone page stands below the information lines and has no band below it.
        int aloneTop;
        int aloneBottom;
    } programs[] = {
        {"viewer", 92, true, 2, 6 * 83, 2 * 83, 3 * 83, true, Alone::OnPaper, Several::Cells, 2 * 92 + 167, 0},
        {"viewer, current page", 92, true, 2, 4 * 83, 3 * 83, 3 * 83, true, Alone::OnPaper, Several::Cells,
         2 * 92 + 167, 0},
        {"viewer on small paper", 92, false, 2, 0, 2 * 83, 0, true, Alone::OnPaper, Several::Cells, 0, 0},
        {"batch printing", 83, true, 12, 6 * 83, 2 * 83, 3 * 83, false, Alone::BetweenBands, Several::Shared, 6 * 83,
         3 * 83},
        {"batch printing on small paper", 83, false, 12, 0, 3 * 83, 0, false, Alone::BetweenBands, Several::Shared, 0,
         0},
    };
    for (const auto& program : programs) {
        for (const QSize upright : {QSize(4840, 6800), QSize(2000, 9000), QSize(5000, 5100), QSize(2400, 3400)}) {
            for (const SheetLayout layout : {OneLandscape, FourLandscape, OnePortrait, TwoPortrait, EightPortrait}) {
                const QSize paper = OrientationOf(layout) == QPageLayout::Portrait ? upright : upright.transposed();
                const SheetMeasures measures{
                    .paper = paper, .bandLine = 83, .smallLine = program.smallLine, .boldLine = 117, .titleLine = 167};
                const QSize full = FullPageImage(measures, program.large, program.margin);
                const bool alone = PagesPerSheet(layout) == 1;
                const SheetGridSpec spec{layout,
                                         paper,
                                         full,
                                         alone ? program.aloneTop : program.top,
                                         program.gap,
                                         alone ? program.aloneBottom : program.bottom,
                                         program.fourAcross && layout == FourLandscape,
                                         program.alone,
                                         program.several};
                const std::vector<QRect> places = LayOutSheet(spec);
                const std::string where = std::string(program.program) + " " + std::to_string(paper.width()) + "x" +
                                          std::to_string(paper.height()) + " layout " +
                                          std::to_string(static_cast<int>(layout));
                ASSERT_EQ(std::ssize(places), PagesPerSheet(layout)) << where;

                QRegion free(QRect({0, 0}, paper));
                for (const QRect& place : places) {
                    EXPECT_NEAR(place.width() * full.height(), place.height() * full.width(),
                                full.width() + full.height())
                        << where << ": the page keeps its shape";
                    EXPECT_TRUE(QRegion(place).subtracted(free).isEmpty()) << where << ": on the paper, apart";
                    free -= place;
                    EXPECT_GE(place.top(), spec.top) << where;
                }
                if (places.size() == 1) {
                    EXPECT_NEAR(places[0].left() + places[0].width() / 2, paper.width() / 2, 1) << where << ": centred";
                    continue;
                }
                const QSize grid = GridOf(layout);
                for (std::size_t index = 1; index < places.size(); ++index) {
                    const QRect& before = places[index - 1];
                    const QRect& place = places[index];
                    const bool nextRow = spec.acrossRows ? index % grid.width() == 0 : index % grid.height() != 0;
                    if (nextRow && spec.acrossRows) {
                        EXPECT_GE(place.top(), before.bottom() + program.gap) << where << ": rows keep their gap";
                    } else if (nextRow) {
                        EXPECT_GE(place.top(), before.bottom() + program.gap) << where << ": rows keep their gap";
                        EXPECT_EQ(place.left(), before.left()) << where << ": down the column";
                    } else {
                        EXPECT_GT(place.left(), before.right()) << where << ": the next column";
                    }
                }
                EXPECT_LE(places.back().bottom(), paper.height() - spec.bottom) << where;
            }
        }
    }
}

TEST(SheetGrid, APageAloneIsAsLargeAsTheBandsLeave) {
    const QSize a4(6800, 4840);
    // 500 pixels for the heading, a bold line and the margin.
    const SheetMeasures measures{.paper = a4, .smallLine = 80, .boldLine = 148, .titleLine = 180};
    const QSize full = FullPageImage(measures, true, kSheetMargin);
    EXPECT_EQ(full, QSize(4340 * kPageWidth / kPageHeight - 12, 4340));
    // Small paper keeps no room, so that its width bounds the page.
    EXPECT_EQ(FullPageImage(measures, false, kSheetMargin), QSize(6788, 6800 * kPageHeight / kPageWidth - 2));
    SheetMeasures narrow = measures;
    narrow.paper = {2000, 4840};
    EXPECT_EQ(FullPageImage(narrow, true, kSheetMargin), QSize(1988, 2000 * kPageHeight / kPageWidth - 2)) << "narrow";

    const SheetGridSpec onPaper{
        .layout = OneLandscape, .paper = a4, .fullPage = full, .top = 300, .alone = SheetGridSpec::Alone::OnPaper};
    EXPECT_EQ(LayOutSheet(onPaper).front(), QRect(QPoint((6800 - full.width()) / 2, 300), full));
    SheetGridSpec between = onPaper;
    between.alone = SheetGridSpec::Alone::BetweenBands;
    between.bottom = 400;
    const QRect shrunk = LayOutSheet(between).front();
    EXPECT_EQ(shrunk.height(), 4840 - 300 - 400);
    EXPECT_EQ(shrunk.top(), 300);
}

}  // namespace
}  // namespace kuralim::desktop
