#include "base/files.h"
#include "client/map/map_test.h"
#include "kit/qt/sample_pictures.h"

namespace kuralim::client {
namespace {

class MapScreenTest : public MapTest {
protected:
    void AddAt(std::int32_t author, const Sjis& title, int x, int y) {
        const CTagRecord record{
            {"FRMB", Sjis::Number(author)}, {"TITL", title}, {"MAPX", Sjis::Number(x)}, {"MAPY", Sjis::Number(y)}};
        classmate->AddEntry(record, kit::NoteBuilder(title).Encode());
    }

    std::vector<QPoint> Places() {
        std::vector<QPoint> places;
        for (const CInfoMapCard& card : Map().Cards()) {
            places.push_back(card.position);
        }
        return places;
    }

    void StorePicture(ByteView file) {
        ASSERT_TRUE(state.link.Accepts(CommandLine(CommandCode::DbMapSave)) && state.link.SendData(file) &&
                    open->UpdateTotals());
    }
};

TEST_F(MapScreenTest, StacksUnplacedCardsCountsLivingChildrenAndOpensOnAChild) {
    Add(kit::kClassmate, 0, "あり");
    AddAt(kit::kClassmate, "はち", 101, 51);
    Add(kit::kClassmate, 0, "せみ");
    for (const Sjis& title : Sjis("たまご よう虫 ぬけがら").Words()) {
        Add(kit::kClassmate, 3, title);
    }
    classmate->Require("370 DB_DEL_REC 3.1 1");
    OpenMap();
    EXPECT_THAT(Places(), ElementsAre(QPoint(10, 0), QPoint(100, 50), QPoint(10, 18)));
    EXPECT_EQ(Map().Cards()[2].childCount, 2);

    OpenMap({3, 2});
    EXPECT_THAT(kit::ItemTexts(*screen, "子情報"), ElementsAre("よう虫", "ぬけがら"));
    EXPECT_EQ(screen->CurrentEntry(), (EntryNumber{3, 2}));
    kit::DoubleClickItem(*screen, "子情報", "ぬけがら");
    EXPECT_THAT(viewed, ElementsAre(EntryNumber{3, 3}));
    Click(*screen, "親だけ");
    EXPECT_EQ(screen->CurrentEntry(), (EntryNumber{3, 0}));
}

TEST_F(MapScreenTest, MovesOnlyOwnCardsAndHearsOfOthersMovesInReturn) {
    AddAt(kit::kPupil, "あり", 101, 101);
    AddAt(kit::kClassmate + 1, "はち", 101, 151);
    LogIn(kit::kClassmate + 1);
    OpenMap();
    EXPECT_EQ(kit::FindControl(*screen, "表示"), nullptr);
    kit::ProtocolClient teacher = school.Login(kit::kTeacher);
    teacher.Require("310 DATABSE-OPEN 1");
    teacher.Require("660 mapwrite");
    teacher.Send("HEADMAJR0011MAPX003501MAPY00211++++");
    teacher.Send("HEADMAJR00299MAPX0011MAPY0011++++");
    teacher.SendData({});
    teacher.ReceiveFrames();

    for (const char* answer : {"やめる", "決めた"}) {
        EXPECT_THAT(Places(), ElementsAre(QPoint(100, 100), QPoint(100, 150)));
        Click(*screen, "動かす");
        Drag({80, 80}, {150, 200});
        Drag({160, 160}, {260, 200});
        Click(*screen, answer);
    }
    EXPECT_THAT(Places(), ElementsAre(QPoint(500, 10), QPoint(200, 190)));
    EXPECT_EQ(Stored("2.0").Get("MAPX"), "201");
}

TEST_F(MapScreenTest, WithoutTheServerNeitherAMoveNorABookmarkSeemsStored) {
    AddAt(kit::kPupil, "あり", 101, 101);
    OpenMap();
    const QPoint mark(108, 109);
    QTest::mouseClick(Map().viewport(), Qt::LeftButton, {}, mark);
    EXPECT_TRUE(Map().Cards()[0].bookmarked);

    state.link.NetClose();
    QTest::mouseClick(Map().viewport(), Qt::LeftButton, {}, mark);
    EXPECT_TRUE(Map().Cards()[0].bookmarked);
    Click(*screen, "動かす");
    kit::PressKey(*screen, Qt::Key_Space);
    kit::PressKey(*screen, Qt::Key_Right);
    EXPECT_THAT(Places(), ElementsAre(QPoint(110, 100)));
    dialogs.Answer("サーバーエラー", "サーバーへの更新に失敗しました。", "OK");
    Click(*screen, "決めた");
    EXPECT_THAT(Places(), ElementsAre(QPoint(100, 100)));
}

TEST_F(MapScreenTest, TheBackgroundIsFetchedOnlyWhenItHasChanged) {
    OpenMap();
    const auto shown = [&] {
        MapBackground background(state, *open);
        background.LoadBackground();
        return background.Picture().pixelColor(5, 5);
    };
    EXPECT_EQ(shown(), Qt::white);
    StorePicture(kit::SolidPng(20, 20, Qt::red));
    EXPECT_EQ(shown(), Qt::red);
    ASSERT_TRUE(RemoveFile(SharedPicture()));
    EXPECT_EQ(shown(), Qt::red);

    // A picture that cannot be fetched is not stood in for by the old one, and is tried again.
    StorePicture(kit::SolidPng(20, 20, Qt::blue));
    ASSERT_TRUE(MoveFile(SharedPicture(), temp / "away"));
    EXPECT_EQ(shown(), Qt::white);
    ASSERT_TRUE(MoveFile(temp / "away", SharedPicture()));
    EXPECT_EQ(shown(), Qt::blue);
    StorePicture({});
    EXPECT_EQ(shown(), Qt::white);
}

TEST_F(MapScreenTest, ACardThatAFullDatabaseRefusesIsExplained) {
    // The numbers of parents end at 8192.
    const CTagRecord last{{"FRMB", "30102"},  {"MAJR", "8192"}, {"MINR", "0"},
                          {"TITL", "おわり"}, {"MAPX", "100"},  {"MAPY", "100"}};
    ASSERT_TRUE(classmate->AddEntry(last, kit::NoteBuilder("おわり").Encode()).StartsWith("30 OK 8192.0"));
    kit::NoteBuilder("せみ").Save(state.noteRoot / "NOTED00.NTD");
    OpenMap();
    dialogs.Work("データベース名：生き物", [](QWidget& adding) {
        for (const char* button : {"決めた", "決めた", "次へ", "親情報"}) {
            Click(adding, button);
        }
    });
    Click(*screen, "情報を加える");
    ASSERT_EQ(Map().Mode(), MapMode::Place);
    dialogs.Answer("確認（かくにん）", "ここに情報を加えます。", "はい")
        .Answer("エラー", "情報を加えるのに失敗しました。", "OK");
    Click(*screen, "決めた");
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_EQ(Map().Mode(), MapMode::View);
    EXPECT_THAT(Places(), ElementsAre(QPoint(99, 99)));
}

TEST_F(MapScreenTest, ALockedDatabaseTakesNoEntry) {
    info.editLocked = true;
    OpenMap();
    EXPECT_FALSE(kit::Control(*screen, "動かす").isEnabled());
    dialogs.Answer(kConfirm, "禁止しています。", "はい");
    Click(*screen, "情報を加える");
    EXPECT_EQ(Map().Mode(), MapMode::View);
}

}  // namespace
}  // namespace kuralim::client
