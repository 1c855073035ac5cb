#include <gmock/gmock.h>

#include "base/files.h"
#include "base/format.h"
#include "kit/note_builder.h"
#include "kit/qt/classroom.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"

namespace kuralim {
namespace {

using kit::DesktopWindow;

constexpr char kScreen[] = "データベース名：生き物";
constexpr char kMaintenance[] = "情報を消そう・変えよう・入れかえよう";

/// Runs at the wording level of the youngest pupils (0) and of the older ones and teachers (2).
class Databases : public testing::TestWithParam<int>, protected kit::Classroom {
protected:
    Databases() : m_confirm(Word("確認(かくにん)", "確認")) {
        EXPECT_TRUE(school.Client().SetInt("System", "School", GetParam()));
    }

    QString Word(const QString& hiragana, const QString& kanji) const { return GetParam() < 2 ? hiragana : kanji; }
    QString Shot(const QString& name) const { return GetParam() < 2 ? name : name + "-kanji"; }

    DesktopWindow OpenList(std::int32_t classNumber) {
        LogIn(classNumber, Format("pc%d", classNumber)).Click("データベース");
        return desktop.Window("データベース");
    }

    void LogOut() {
        desktop.Window("データベース").Click("終わり").WaitUntilClosed();
        desktop.Window("クラリム").Click("終わり").WaitUntilClosed();
    }

    /// The teacher's database, in which the pupil has filed "ちょう" and the classmate has answered it.
    void MakeDatabase() {
        kit::ProtocolClient teacher = school.Login(kit::kTeacher);
        teacher.CreateDatabase("生き物");
        teacher.Require("406 DB_EXCHANGEMODE");
        teacher.Require("330 ADD " + *TaggedRecord{{"MODE", "0"}, {"KANA", "はっけん"}, {"NAME", "発見"}}.Build());
        teacher.Require("350 ADD " + *TaggedRecord{{"MODE", "0"}, {"KANA", "はたけ"}, {"NAME", "畑"}}.Build());
        const Bytes note = kit::NoteBuilder().Encode();
        teacher.AddEntry({{"FRMB", "30101"}, {"TITL", "ちょう"}, {"CAT1", "質問"}, {"KEY1", "春"}}, note);
        teacher.AddEntry({{"FRMB", "30102"}, {"TITL", "たまご"}, {"CAT1", "答え"}, {"MAJR", "1"}}, note);
        teacher.Logout();
    }

    /// Waits until the picture story of an upload, which is over in seconds, has come and gone.
    void AwaitUpload(const QString& story, const Sjis& event) {
        ASSERT_TRUE(kit::WaitUntil([&] { return school.EventLog().Contains(event); }));
        desktop.Screenshot(Shot("db-upload"));
        ASSERT_TRUE(kit::WaitUntil([&] { return !desktop.HasWindow(story); }));
    }

    const QString m_confirm;

    void AwaitNotice() {
        ASSERT_TRUE(kit::WaitUntil([&] { return !desktop.HasWindow(m_confirm); }));
    }
};

TEST_P(Databases, APupilFilesANoteAndAnotherFindsReadsAndAnswersIt) {
    kit::NoteBuilder("ちょう").Text("キャベツにいました。").Save(school.NoteFolder(kit::kPupil) / "NOTED00.NTD");
    DesktopWindow list = OpenList(kit::kPupil).Click("その他").Click("新しいデータベースを作る");
    DesktopWindow making = desktop.Window("新しいデータベースを作ろう");
    making.Enter("読みがな", "いきもの").Click("決めた").Enter("データベース名", "生き物").Click("決めた");
    making.Click("理科").Screenshot(Shot("db-new")).Click("決めた").Click("決めた").Click("はい");
    list.WaitForText("生き物").Click("キーワードリストを書きかえる");
    DesktopWindow words = desktop.Window("キーワードリストを書きかえる");
    for (const auto& [reading, name] : {std::pair("はる", "春"), std::pair("はたけ", "畑")}) {
        words.WaitUntilActive().Type(reading).Click("決めた").Type(name).Screenshot(Shot("db-words")).Click("決めた");
        desktop.Window(m_confirm).Click("はい").WaitUntilClosed();
    }
    words.Click("終わり").WaitUntilClosed();
    list.Click("調べよう").Screenshot(Shot("db-list")).Click("決めた");

    DesktopWindow screen = desktop.Window(kScreen);
    screen.WaitForText("◆情報はありません。").Click("情報を加える").WaitForText("どのノートを");
    screen.Screenshot(Shot("db-add-note"))
        .Click("決めた")
        .Click("質問")
        .Screenshot(Shot("db-add-kind"))
        .Click("決めた");
    screen.Click("春").Click("決めた").Screenshot(Shot("db-add-keywords")).Click("次へ").WaitForText("どっちの情報？");
    screen.Screenshot(Shot("db-add-family"))
        .Click("親情報")
        .WaitForText("いいよね？")
        .Screenshot(Shot("db-add-confirm"))
        .Click("はい");
    AwaitUpload("情報を加えているよ。", "Add-Oya");
    screen.WaitForText("親情報：   1件").Click("終わり").WaitUntilClosed();
    LogOut();

    OpenList(kit::kClassmate).Click("決めた");
    screen.Click("キーワードで");
    desktop.Window("キーワードでさがす")
        .DoubleClick("春")
        .Screenshot(Shot("db-search"))
        .Click("さがす")
        .WaitUntilClosed();
    screen.DoubleClick("ちょう");
    desktop.Window("データベースの情報を見よう*").WaitUntilActive().Click("子情報を書こう");
    desktop.Window("ノートの題名は？").Click("次へ");
    desktop.Window("データベースの子情報を書こう").WaitUntilActive().Type("OK").Click(Word("終わり", "終了"));
    desktop.Window(Word("確認（かくにん）", "確認")).Click("加えて終わる");
    screen.Click("答え").Click("決めた").Click("次へ").Click("はい");
    AwaitUpload("情報を加えているよ。", "Add-Ko");
    screen.WaitForText("子情報：   1件")
        .Click("全部")
        .Click("親と子")
        .WaitForText("Re: ちょう")
        .Screenshot(Shot("db-entries"));
    EXPECT_TRUE(school.EventLog().Contains("\"View\""));
}

// A teacher's client on the server's PC copies nothing that a pupil's link there leads to, such as a password, however
// the settings name the shared folders.
TEST_P(Databases, ATeachersCopyOfAnEntryThatLeadsToAPasswordIsRefused) {
    MakeDatabase();
    school.SpellSharedFoldersThroughLinks();
    school.SetPassword(kit::kClassmate, "himitsu");
    kit::ProtocolClient teacher = school.Login(kit::kTeacher);
    teacher.Require("310 DATABSE-OPEN 1");
    const Path placed = school.NetworkPath() / teacher.AskRecords("590 DB_ATTRIB 1.0").at(0).Get("FILE");
    teacher.Logout();
    ASSERT_TRUE(RemoveFile(placed) && MakeLink(placed, school.HomeFolder(kit::kClassmate) / "PASSWORD.TXT"));

    OpenList(kit::kTeacher).WaitForText("生き物").Click("決めた");
    DesktopWindow screen = desktop.Window(kScreen);
    screen.Click("ちょう").Click("コピー");
    desktop.Window(m_confirm).WaitForText("いいよね？").Click("はい");
    desktop.Window("ヒント")
        .WaitForText("を読み込むことができません。")
        .Screenshot(Shot("db-copy-refused"))
        .Click("はい");
    screen.Click("終わり").WaitUntilClosed();
    LogOut();
    EXPECT_TRUE(ListFiles(school.NoteFolder(kit::kTeacher)).empty());
}

TEST_P(Databases, TheAuthorMaintainsAnEntryAndAnotherPupilIsRefused) {
    MakeDatabase();
    kit::NoteBuilder("あげはちょう").Save(school.NoteFolder(kit::kPupil) / "NOTED00.NTD");
    OpenList(kit::kPupil).Click("その他").Click("情報を消す・変える・入れかえる");
    DesktopWindow screen = desktop.Window(kMaintenance);
    screen.Click("種類を変える").Click("発見").Screenshot(Shot("db-edit-kind")).Click("決めた").WaitForText("発見");
    AwaitNotice();
    screen.Click("ｷｰﾜｰﾄﾞを変える")
        .DoubleClick("畑")
        .Screenshot(Shot("db-edit-keywords"))
        .Click("次へ")
        .WaitForText("畑");
    AwaitNotice();
    screen.Click("入れかえる").Click("決めた");
    desktop.Window(m_confirm).Click("はい");
    screen.DoubleClick("あげはちょう");
    AwaitUpload("情報を入れかえているよ。", "\"あげはちょう\",\"発見\",\"春\",\"畑\"");
    // The classmate's answer is not listed here, but goes with the entry; the row counts it, as the question does.
    screen.Click("消す・復活する")
        .WaitForText("(   1)")
        .Screenshot(Shot("db-edit-children"))
        .DoubleClick("あげはちょう");
    desktop.Window(m_confirm)
        .WaitForText(Word("子情報まできえるよ。", "子情報まで消えるよ。"))
        .Screenshot(Shot("db-delete-question"))
        .Click("はい");
    screen.WaitForText("消えた**").Screenshot(Shot("db-edit-deleted")).Click("決めた");
    desktop.Window(m_confirm).WaitForText("元にもどして").Click("はい");
    screen.WaitForText("発見").Click("終わり").WaitUntilClosed();
    LogOut();

    OpenList(kit::kClassmate).Click("その他").Click("情報を消す・変える・入れかえる");
    screen.DoubleClick("あげはちょう");
    desktop.Window("ヒント").WaitForText("他の人が加えたものです");
}

// The smallest screen that the client serves, where the maintenance's mode buttons and list have room for their words.
TEST_P(Databases, MaintenanceShowsItsWordsWholeOnTheSmallestScreen) {
    MakeDatabase();
    kit::ProtocolClient teacher = school.Login(kit::kTeacher);
    teacher.Require("310 DATABSE-OPEN 1");
    teacher.AddEntry({{"FRMB", "30101"}, {"TITL", "モンシロチョウの幼虫たち"}, {"CAT1", "質問"}},
                     kit::NoteBuilder().Encode());
    teacher.Logout();
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    const QSize screenSize(640, 480);
    kit::VirtualDesktop small(screenSize);
    const QStringList modes = {"消す・復活する", "種類を変える", "ｷｰﾜｰﾄﾞを変える", "入れかえる"};
    const QStringList guides = {"どれを消す・復活する？", Word("種類をえらんで", "種類を選んで"),
                                Word("キーワードをえらんで", "キーワードを選んで"), "どれを入れかえる？"};
    for (const std::int32_t user : {kit::kPupil, kit::kTeacher}) {
        const QString who = user == kit::kPupil ? "pupil" : "teacher";
        kit::VirtualDesktop::Environment environment;
        for (const auto& [variable, value] : school.Environment(ToSjis("small-" + who))) {
            environment[QString::fromStdString(variable)] = QString::fromStdString(value);
        }
        kit::DesktopProgram client = small.Start("KRDESK", {QString::number(user)}, environment);
        small.Window("クラリム").WaitForText(ToQt(school.Member(user).name)).Click("データベース");
        DesktopWindow list = small.Window("データベース").WaitForText("生き物");
        list.Click("その他").Click("情報を消す・変える・入れかえる");
        DesktopWindow screen = small.Window(kMaintenance).WaitForText("モンシロチョウの幼虫たち");
        for (int mode = 0; mode < modes.size(); ++mode) {
            if (mode > 0) {
                screen.Click(modes[mode]);
            }
            screen.WaitForText(guides[mode]).Screenshot(Shot(QString("db-maintenance-640-%1-%2").arg(who).arg(mode)));
            EXPECT_THAT(kit::OutOfSight(screen, modes, screenSize), testing::IsEmpty()) << who.toStdString() << mode;
        }
        screen.Click("終わり").WaitUntilClosed();
        list.Click("終わり").WaitUntilClosed();
        small.Window("クラリム").Click("終わり");
        client.WaitForExit();
    }
}

TEST_P(Databases, ATeacherHidesNamesAndForbidsAdding) {
    MakeDatabase();
    DesktopWindow list = OpenList(kit::kTeacher);
    list.Click("その他").Screenshot(Shot("db-menu")).Click("**情報の表示状態の切替**");
    desktop.Window("情報の表示状態の切替")
        .Click("キーワードを表示")
        .Screenshot(Shot("db-display"))
        .Click("はい")
        .WaitUntilClosed();
    list.Click("**情報の追加変更状態の切替**");
    desktop.Window("情報の追加変更状態の切替")
        .Click("禁止します。")
        .Screenshot(Shot("db-lock"))
        .Click("はい")
        .WaitUntilClosed();
    LogOut();

    OpenList(kit::kPupil).Click("決めた");
    DesktopWindow screen = desktop.Window(kScreen).WaitForText("春").Screenshot(Shot("db-keywords-shown"));
    EXPECT_FALSE(screen.Text().contains("30101"));
    screen.Click("情報を加える");
    desktop.Window(m_confirm).WaitForText("情報を加えることは禁止しています。").Click("はい").WaitUntilClosed();
}

class DatabaseDialogs : public testing::Test, protected kit::Classroom {};

// A classroom kiosk may run without a window manager, and then nothing but the client places its dialogs.
TEST_F(DatabaseDialogs, OfStepsStandInTheMiddleOfTheListWithOrWithoutAWindowManager) {
    using enum kit::VirtualDesktop::WindowManager;
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    kit::ProtocolClient teacher = school.Login(kit::kTeacher);
    teacher.CreateDatabase("生き物");
    teacher.Logout();
    for (const auto manager : {None, Openbox}) {
        const QString name = manager == None ? "bare" : "openbox";
        SCOPED_TRACE(name.toStdString());
        kit::VirtualDesktop kiosk({1024, 768}, manager);
        StartOn(kiosk, "KRDESK", {QString::number(kit::kPupil)}, ToSjis("pc-" + name));
        kiosk.Window("クラリム").WaitForText(ToQt(school.Member(kit::kPupil).name)).Click("データベース");
        DesktopWindow list = kiosk.Window("データベース").WaitForText("生き物").Click("その他");
        for (const auto& [item, caption, close] :
             {std::tuple("新しいデータベースを作る", "新しいデータベースを作ろう", "やめる"),
              std::tuple("キーワードリストを書きかえる", "キーワードリストを書きかえる", "終わり")}) {
            list.Click(item);
            DesktopWindow step = kiosk.Window(caption);
            EXPECT_TRUE(kit::StandsInTheMiddle(step, list)) << caption;
            step.Screenshot("db-step-" + name).Click(close).WaitUntilClosed();
        }
    }
}

TEST_F(DatabaseDialogs, TheEditModeSwitchStandsInTheMiddleOfTheListOnSmallScreens) {
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    kit::ProtocolClient teacher = school.Login(kit::kTeacher);
    teacher.CreateDatabase("生き物");
    teacher.Logout();
    for (const kit::KioskScreen& screen : kit::SmallKioskScreens()) {
        const QString& name = screen.name;
        SCOPED_TRACE(name.toStdString());
        kit::VirtualDesktop kiosk(screen.size, screen.manager);
        StartOn(kiosk, "KRDESK", {QString::number(kit::kTeacher)}, ToSjis("pc-" + name));
        kiosk.Window("クラリム").WaitForText(ToQt(school.Member(kit::kTeacher).name)).Click("データベース");
        DesktopWindow list = kiosk.Window("データベース").WaitForText("生き物").Click("その他");
        list.Click("**情報の追加変更状態の切替**");
        DesktopWindow lock = kiosk.Window("情報の追加変更状態の切替");
        lock.WaitForText("禁止します。");
        EXPECT_TRUE(kit::StandsInTheMiddle(lock, list));
        kiosk.Screenshot("centred-edit-mode-" + name);
        lock.Click("やめる").WaitUntilClosed();
    }
}

INSTANTIATE_TEST_SUITE_P(AtBothWordingLevels, Databases, testing::Values(0, 2));

}  // namespace
}  // namespace kuralim
