#include <QGroupBox>

#include "client/databases/list/database_list_screen.h"
#include "client/databases/list/database_rows.h"
#include "client/databases/list/word_list_dialog.h"
#include "database_test.h"

namespace kuralim::client {
namespace {

class DatabaseList : public DatabaseTest {
protected:
    void OpenMenu() {
        screen.emplace(nullptr, state);
        screen->show();
        Click(*screen, "その他");
    }

    QStringList Names() { return kit::ItemTexts(*screen, "データベースリスト"); }
    CTagRecord Listed() { return classmate->AskRecords("300 DATABASE-LIST").at(0); }

    static void EnterWord(QWidget& editor, const QString& reading, const QString& field, const QString& name) {
        Enter(editor, "読みがな", reading);
        Click(editor, "決めた");
        Enter(editor, field, name);
        Click(editor, "決めた");
    }

    std::optional<CDatabaseListDlg> screen;
};

TEST(DatabaseRows, TheOneReadLastComesFirstAndOneWithoutAReadingLast) {
    const std::vector<Row> rows = {DatabaseRow({{"NAME", "A"}, {"SCLP", "北海道"}}),
                                   DatabaseRow({{"NAME", "B"}, {"NAMK", "あ"}}),
                                   DatabaseRow({{"NAME", "C"}, {"NAMK", "わ"}, {"MARK", "*"}, {"SCLP", "東京都"}})};
    EXPECT_THAT(SortRows(rows, KeyOfEachRow(DatabaseSortKey), {.column = kDatabaseName}), ElementsAre(2, 1, 0));
    EXPECT_THAT(SortRows(rows, KeyOfEachRow(DatabaseSortKey), {.column = kDatabaseSchool}), ElementsAre(0, 2, 1));
}

TEST_F(DatabaseList, RenamingRefusesKanjiReadingsAndBlankNames) {
    OpenMenu();
    dialogs.Work("データベースの名前・学年・科目を変える", [](QWidget& box) {
        Enter(box, "読みがな", "虫");
        Click(box, "決めた");
        EnterWord(box, "ムシ", "データベース名", "　 ");
        EXPECT_EQ(kit::FindControl(box, "科目"), nullptr);
        Enter(box, "データベース名", "虫　");
        Click(box, "決めた");
        ClickItem(box, "科目", "理科");
        Click(box, "決めた");
        EXPECT_THAT(kit::ItemTexts(box, "学年"), ElementsAre("３年", "全校"));
        Click(box, "決めた");
        kit::SaveScreenshot(box, "db-rename");
        Click(box, "はい");
    });
    dialogs.Answer(kConfirm, "ひらがなで書いてね", "はい").Answer(kConfirm, "ひらがなに変えて", "はい");
    Click(*screen, "データベースの名前を変える");
    EXPECT_THAT(Names(), ElementsAre("虫"));
    EXPECT_EQ(Listed().Get("NAMK") + Listed().Get("KYOK") + Listed().Get("GAKN"), "むし理科全校");
}

TEST_F(DatabaseList, OnlyItsMakerDeletesAndRecoversADatabase) {
    OpenMenu();
    dialogs.Answer(kConfirm, "というデータベースを消します", "はい");
    Click(*screen, "データベースを消す／復活させる");
    EXPECT_THAT(Names(), ElementsAre("なくなります→生き物"));
    ExpectNotice("もうすぐなくなります");
    Click(*screen, "データベースの名前を変える");
    dialogs.Answer(kConfirm, "消す予定だった", "はい");
    Click(*screen, "データベースを消す／復活させる");
    EXPECT_THAT(Names(), ElementsAre("生き物"));

    LogIn(kit::kSixthGrader);
    OpenMenu();
    EXPECT_EQ(kit::FindControl(*screen, "**情報の表示状態の切替**"), nullptr);
    ExpectNotice("作った人と先生しか消せません");
    Click(*screen, "データベースを消す／復活させる");
    EXPECT_EQ(Listed().Number("DELF"), 0);
}

TEST_F(DatabaseList, TwoSwitchesChangeAtOnceAndALockedDatabaseRefusesEvenTheTeacher) {
    LogIn(kit::kTeacher);
    OpenMenu();
    dialogs.Work("情報の追加変更状態の切替", [](QWidget& box) {
        QWidget& exchanging = *box.findChildren<QGroupBox*>().at(1);
        Click(exchanging, "許可します。");
        Click(box, "禁止します。");
        EXPECT_FALSE(exchanging.isEnabled());
        Click(box, "はい");
    });
    Click(*screen, "**情報の追加変更状態の切替**");
    EXPECT_EQ(Listed().Get("EDIT") + Listed().Get("EXCG"), "10");
    ExpectNotice("書きかえることは禁止しています");
    Click(*screen, "種類リストを書きかえる");
}

TEST_F(DatabaseList, KeywordsAreUniqueWithoutBlanksAndStayWhileInUse) {
    Add(kit::kPupil, 0, "ちょう", "なつ");
    CKeywordListDlg editor(nullptr, state, database);
    editor.show();
    dialogs.Answer(kConfirm, "『秋の虫』", "はい");
    EnterWord(editor, "あき", "キーワード名", "秋 の虫");
    dialogs.Answer(kConfirm, "はい");
    ExpectNotice("このキーワードは、リストの中にあります");
    EnterWord(editor, "べつ", "キーワード名", "はる");

    Click(editor, "変える");
    ClickItem(editor, "リスト", "なつ");
    dialogs.Answer(kConfirm, "はい");
    ExpectNotice("同じ読みがなをもつキーワード");
    EnterWord(editor, "あき", "キーワード名", "夏");
    dialogs.Answer(kConfirm, "に変えていいの", "はい");
    EnterWord(editor, "なつ", "キーワード名", "夏");
    EXPECT_EQ(Stored("1.0").Get("KEY1"), "夏");

    Click(editor, "消す");
    dialogs.Answer("ヒント", "使われています", "はい");
    Click(editor, "決めた");
    ClickItem(editor, "リスト", "いけ");
    dialogs.Answer(kConfirm, "を消していいの", "はい");
    kit::PressKey(editor, Qt::Key_Delete);
    EXPECT_THAT(kit::ItemTexts(editor, "リスト", 1), testing::UnorderedElementsAre("秋の虫", "夏", "はる"));
}

TEST_F(DatabaseList, AWordRefusedForALockSaysSoAndTheFirstTryAfterTheUnlockSucceeds) {
    CKeywordListDlg editor(nullptr, state, database);
    editor.show();
    kit::ProtocolClient teacher = school.Login(kit::kTeacher);
    teacher.Require("310 DATABSE-OPEN 1");
    teacher.Require("405 DB_EDITMODE");
    constexpr char kLocked[] = "このデータベースのキーワードリストを\n書きかえることは禁止しています。";
    dialogs.Answer(kConfirm, "を加えていいの", "はい");
    ExpectNotice(kLocked);
    EnterWord(editor, "あき", "キーワード名", "秋");
    EXPECT_TRUE(dialogs.IsDone());
    // Each try goes to the server, which alone knows whether the lock is still there.
    Click(editor, "消す");
    ClickItem(editor, "リスト", "いけ");
    dialogs.Answer(kConfirm, "を消していいの", "はい");
    ExpectNotice(kLocked);
    kit::PressKey(editor, Qt::Key_Delete);
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_TRUE(editor.isVisible());
    EXPECT_THAT(kit::ItemTexts(editor, "リスト", 1), testing::UnorderedElementsAre("はる", "なつ", "いけ"));

    teacher.Require("405 DB_EDITMODE");
    dialogs.Answer(kConfirm, "を消していいの", "はい");
    kit::PressKey(editor, Qt::Key_Delete);
    Click(editor, "加える");
    dialogs.Answer(kConfirm, "を加えていいの", "はい");
    EnterWord(editor, "あき", "キーワード名", "秋");
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_THAT(kit::ItemTexts(editor, "リスト", 1), testing::UnorderedElementsAre("はる", "なつ", "秋"));
}

TEST_F(DatabaseList, TheLastKindStaysAndNoneTakesTheNameOfDeletedEntries) {
    CCategoryListDlg editor(nullptr, state, database);
    editor.show();
    dialogs.Answer("ヒント", "種類名に加えることは", "はい");
    EnterWord(editor, "きえた", "種類", "消えた**");
    Click(editor, "消す");
    dialogs.Answer(kConfirm, "はい").Answer("ヒント", "少なくとも一つ", "はい");
    Click(editor, "決めた");
    Click(editor, "決めた");
    EXPECT_EQ(classmate->AskRecords("320 CATEGORY_GET 0").size(), 1U);
}

}  // namespace
}  // namespace kuralim::client
