#include "page/flow.h"

#include <gtest/gtest.h>

namespace kuralim::page {
namespace {

constexpr int kDepth = 16;

/// Places `count` characters of `advance` and gives the first that went to the next line, with its place.
std::pair<int, Placement> FirstWrapped(Flow& flow, int advance, int count = 1000) {
    for (int i = 0; i < count; ++i) {
        const Placement place = flow.PlaceCharacter(advance, kDepth);
        if (place.line > 0) {
            return {i, place};
        }
    }
    return {count, {}};
}

TEST(Flow, EachGridGivesItsOwnCellsAndColumnsAndAnOldNotesGapWidensEveryLine) {
    struct Case {
        const char* what;
        WritingMode mode;
        ManuscriptGrid grid;
        int lineGap;
        int perLine;
        QRect wrapped;
    };
    const Case cases[] = {
        // A line takes an item while it ends short of the text width.
        {"horizontal", WritingMode::Horizontal, {}, 0, 6, {0, 16, 100, 16}},
        {"horizontal, old note", WritingMode::Horizontal, {}, 3, 6, {0, 19, 100, 16}},
        // Columns from the right; on manuscript paper a character is one square long, and a column whole squares
        // wide.
        {"vertical", WritingMode::Vertical, {}, 0, 3, {614 - 16 - 16, 0, 16, 100}},
        {"standard grid", WritingMode::Manuscript, {}, 0, 20, {614 - 31 - 16, 0, 16, 19}},
        {"finer grid", WritingMode::Manuscript, {25, 15}, 0, 26, {614 - 25 - 16, 0, 16, 15}},
        {"coarser grid, old note", WritingMode::Manuscript, {40, 30}, 30, 13, {614 - 80 - 16, 0, 16, 30}},
        {"grid without a pitch", WritingMode::Manuscript, {0, 19}, 0, 3, {614 - 16 - 16, 0, 16, 100}},
    };
    for (const Case& each : cases) {
        Flow flow(each.mode, each.grid, each.lineGap);
        const auto [count, place] = FirstWrapped(flow, 100);
        EXPECT_EQ(count, each.perLine) << each.what;
        EXPECT_EQ(place.area, each.wrapped) << each.what;
        EXPECT_EQ(place.start, 0) << each.what;
    }
}

TEST(Flow, TheFirstItemOfALineStaysHoweverLongAndAFullLineEndsAtOnce) {
    Flow flow(WritingMode::Horizontal, {}, 0);
    EXPECT_EQ(flow.PlaceCharacter(700, kDepth).line, 0);
    EXPECT_EQ(flow.PlaceCharacter(10, kDepth).line, 1);

    Flow full(WritingMode::Horizontal, {}, 0);
    const Placement picture = full.PlaceObject({kTextWidth, 40});
    EXPECT_EQ(picture.area, QRect(0, 0, kTextWidth, 40));
    EXPECT_EQ(full.Line(), 1);
    EXPECT_EQ(full.LineEdge(), 40);
    // An empty line is not ended again.
    full.BreakLine();
    EXPECT_EQ(full.Line(), 1);
}

TEST(Flow, OnAGridAnObjectTakesWholeSquaresAndTheEndOfAParagraphEndsTheColumn) {
    Flow flow(WritingMode::Manuscript, {}, 0);
    // 30 down the column is two squares of 19; 40 across is two columns of 31.
    const Placement picture = flow.PlaceObject({40, 30});
    EXPECT_EQ(picture.area, QRect(614 - 40, 0, 40, 30));
    EXPECT_EQ(picture.end, 38);
    EXPECT_EQ(flow.PlaceCharacter(13, kDepth).start, 38);
    EXPECT_TRUE(flow.HoldsParagraphEnd(376 - 19));
    EXPECT_FALSE(flow.HoldsParagraphEnd(376));
    // Off the grid the end of a paragraph takes 10 of the text width.
    const Flow plain(WritingMode::Horizontal, {}, 0);
    EXPECT_TRUE(plain.HoldsParagraphEnd(kTextWidth - 11));
    EXPECT_FALSE(plain.HoldsParagraphEnd(kTextWidth - 10));
    flow.EndParagraph(kDepth);
    EXPECT_EQ(flow.Line(), 1);
    EXPECT_EQ(flow.LineEdge(), 614 - 62);
}

TEST(Flow, OldNotesGoByColumnsOfEightPixelsAndEverythingElseByPixels) {
    enum class Item { Narrow, DoubleByte, Large, Picture, Mark, SizedPicture };
    struct Case {
        const char* what;
        int before;  ///< Columns of narrow characters.
        Item item;
        int width;
        int line;
        int end;
    };
    // A character that needs more than 80 columns, or a picture more than 76, wraps; the rest is pixels wide, as in
    // any note.
    const Case cases[] = {
        {"the 80th narrow character", 79, Item::Narrow, 0, 0, 640},
        {"the 81st", 80, Item::Narrow, 0, 1, 8},
        {"a double-byte one needs two columns", 79, Item::DoubleByte, 0, 1, 8},
        {"a large one takes two", 70, Item::Large, 0, 0, 576},
        {"a picture of 6 columns behind 70", 70, Item::Picture, 55, 0, 608},
        {"one of 7", 70, Item::Picture, 56, 1, 56},
        {"one of 90 first", 0, Item::Picture, 720, 0, 720},
        {"the mark of a file", 70, Item::Mark, 0, 0, 588},
        {"a sized picture", 70, Item::SizedPicture, 54, 1, 54},
    };
    for (const Case& each : cases) {
        Flow flow = Flow::InColumns();
        for (int column = 0; column < each.before; ++column) {
            flow.PlaceColumnCharacter(1, false);
        }
        Placement place;
        switch (each.item) {
        case Item::Narrow: place = flow.PlaceColumnCharacter(1, false); break;
        case Item::DoubleByte: place = flow.PlaceColumnCharacter(2, false); break;
        case Item::Large: place = flow.PlaceColumnCharacter(1, true); break;
        case Item::Picture: place = flow.PlacePicture({each.width, 10}); break;
        case Item::Mark: place = flow.PlaceObject({kObjectMarkSize, kObjectMarkSize}); break;
        case Item::SizedPicture: place = flow.PlaceObject({each.width, 10}); break;
        }
        EXPECT_EQ(place.line, each.line) << each.what;
        EXPECT_EQ(place.end, each.end) << each.what;
    }
    // A mark leaves the columns behind it to the text, and a full line the end of its paragraph.
    Flow flow = Flow::InColumns();
    for (int column = 0; column < 70; ++column) {
        flow.PlaceColumnCharacter(1, false);
    }
    flow.PlaceObject({kObjectMarkSize, kObjectMarkSize});
    EXPECT_EQ(flow.PlaceColumnCharacter(1, false).line, 0);
    for (int column = 0; column < 5; ++column) {
        flow.PlaceColumnCharacter(1, false);
    }
    EXPECT_EQ(flow.EndParagraph(0).line, 0);
    EXPECT_EQ(flow.PlaceColumnCharacter(1, false).line, 1);
}

TEST(Flow, ThePageEndsWhereItsLinesRunOut) {
    Flow flow(WritingMode::Horizontal, {}, 0);
    int lines = 0;
    while (flow.IsOnPage()) {
        flow.PlaceCharacter(10, 40);
        flow.BreakLine();
        ++lines;
    }
    // Lines of 40 from the top: the tenth still begins on the page of 395.
    EXPECT_EQ(lines, 10);
}

}  // namespace
}  // namespace kuralim::page
