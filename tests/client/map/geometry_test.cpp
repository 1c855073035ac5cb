#include <gmock/gmock.h>

#include "client/map/arranging.h"
#include "client/map/viewport.h"

namespace kuralim::client {
namespace {

using testing::ElementsAre;
using testing::Pair;

TEST(Card, IsLabelledAsTheSettingsAsk) {
    const struct {
        Sjis name;
        Sjis title;
        bool surname, givenName, showTitle;
        int chars;
        Sjis label;
    } cases[] = {
        {"山田 花子", "ちょう", false, false, true, 8, "ちょう"},
        {"山田　花子", "ちょう", true, false, true, 8, "山田:ちょう"},
        {"山田 花子", "ちょう", false, true, false, 8, "花子"},
        {"山田 花子", "モンシロチョウ", true, true, true, 8, "山田花子:モンシ"},
        {"山田花子", "", false, true, true, 8, "山田花子:？"},
        {"", "ちょう", true, false, false, 8, "？"},
        {"山田 花子", "ちょう", true, true, true, 0, ""},
        {"山田 花子", "ちょう", false, false, true, 128, "ちょう"},
    };
    for (const auto& each : cases) {
        const CInfoCard card({{"FRMN", each.name}, {"TITL", each.title}});
        EXPECT_EQ(card.MakeLabel({.showGivenName = each.givenName,
                                  .showSurname = each.surname,
                                  .showTitle = each.showTitle,
                                  .labelChars = each.chars}),
                  each.label);
    }
}

TEST(Card, DescribesItselfAndStaysOnTheMap) {
    const CInfoMapCard card(
        {{"DATE", "20260305101500"}, {"FRMB", "30101"}, {"KEY1", "春"}, {"KEY3", "池"}, {"MAPX", "2000000000"}},
        {10, 20});
    EXPECT_THAT(card.Describe(true),
                ElementsAre("種類    : --------", "だれから: 30101 ?????", "日付    : 2026年 3月 5日"));
    EXPECT_EQ(card.Describe(false)[1], "ｷｰﾜｰﾄﾞ  : 春 池");
    EXPECT_EQ(card.position, QPoint(1564, 20));
}

TEST(Viewport, ZoomsAboutAPointUntilTheWholeMapFits) {
    MapViewport view;
    view.SetWindow({1010, 710}, 10);
    EXPECT_EQ(view.VisibleMap(), QRect(0, 0, 1000, 700));
    view.ZoomIn({800, 600});
    EXPECT_EQ(view.Zoom(), 1.22477448);
    EXPECT_LE((view.ToView({800, 600}) - QPoint(500, 350)).manhattanLength(), 2);
    for (int step = 0; step < 8; ++step) {
        view.ZoomIn({});
    }
    EXPECT_EQ(view.Zoom(), 5.65685424);
    while (view.CanZoomOut()) {
        view.ZoomOut();
    }
    EXPECT_EQ(view.VisibleMap().size(), kMapSize);
    EXPECT_EQ(view.MapRect(), QRect(5, 0, 999, 710));

    view.SetWindow({2000, 1500}, 10);
    view.Reset(/*actualSize=*/true);
    EXPECT_EQ(view.MapRect(), QRect({217, 0}, kMapSize));
}

TEST(Arranging, MovesLaterCardsStepwiseTowardsTheCentre) {
    const std::vector<QPoint> corners{{100, 100}, {105, 105}, {100, 100}, {900, 100}, {900, 105}};
    EXPECT_THAT(FindOverlaps(corners, -1, 22), ElementsAre(1, 2, 4));
    EXPECT_THAT(FindOverlaps(corners, 4, 22), ElementsAre(1, 2, 3));
    EXPECT_THAT(SpreadCards(corners, {1, 2, 4}, {782, 556}, 22),
                ElementsAre(Pair(1, QPoint(122, 122)), Pair(2, QPoint(144, 144)), Pair(4, QPoint(878, 122))));
    // The tenth card of a pile finds no room in nine tries.
    const std::vector<QPoint> pile(10, {0, 0});
    EXPECT_EQ(SpreadCards(pile, FindOverlaps(pile, 0, 22), {782, 556}, 22).size(), 8U);
}

TEST(Arranging, DraggedCardsSnapFollowScrollingAndStayOnTheMap) {
    MapViewport view;
    view.SetWindow({1000, 700}, 0);
    CInfoMapCard left({}, {100, 100});
    CInfoMapCard right({}, {300, 200});
    CardDrag drag({&left, &right}, {120, 20}, view, {110, 110});
    drag.MoveTo({144, 145}, true);
    EXPECT_EQ(left.position, QPoint(130, 140));
    view.ScrollTo({48, 32});
    drag.MoveTo({110, 110}, false);
    EXPECT_EQ(left.position, QPoint(148, 132));
    drag.MoveTo({5000, -5000}, false);
    EXPECT_EQ(left.position, QPoint(1245, 0));
    EXPECT_EQ(right.position, QPoint(1445, 100));
}

}  // namespace
}  // namespace kuralim::client
