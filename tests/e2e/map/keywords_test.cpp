#include "e2e/map/map_room.h"

namespace kuralim {
namespace {

using kit::DesktopWindow;

class KeywordSearch : public MapRoom {};

TEST_F(KeywordSearch, TwoKeywordsNarrowTheListAndStayChosenForTheNextSearch) {
    teacher.Require("350 ADD " + *TaggedRecord{{"MODE", "0"}, {"KANA", "なつ"}, {"NAME", "夏"}}.Build());
    Add({{"FRMB", "30102"}, {"TITL", "セミ"}, {"KEY2", "夏"}});
    LogIn(kit::kPupil, "pc1").Click("データベース");
    desktop.Window("データベース").WaitForText("生き物").Click("決めた");
    DesktopWindow screen = desktop.Window("データベース名：生き物").WaitForText("セミ");
    ASSERT_TRUE(screen.Text().contains("ダンゴムシ"));

    screen.Click("キーワードで");
    desktop.Window("キーワードでさがす").DoubleClick("春").DoubleClick("夏").Screenshot("keywords-chosen");
    desktop.Window("キーワードでさがす").Click("さがす").WaitUntilClosed();
    ASSERT_TRUE(kit::WaitUntil([&] { return !screen.Text().contains("ダンゴムシ"); }));
    EXPECT_TRUE(screen.Text().contains("セミ"));
    screen.Screenshot("keywords-found");

    // Releasing one of the two from the chosen list proves that both were still there.
    screen.Click("キーワードで");
    DesktopWindow again = desktop.Window("キーワードでさがす").Screenshot("keywords-again");
    again.DoubleClick("キーワード/夏").Click("さがす").WaitUntilClosed();
    screen.WaitForText("ダンゴムシ");
    EXPECT_TRUE(screen.Text().contains("セミ"));
}

}  // namespace
}  // namespace kuralim
