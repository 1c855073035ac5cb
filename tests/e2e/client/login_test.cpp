#include <gmock/gmock.h>

#include "base/files.h"
#include "formats/client_files.h"
#include "formats/password.h"
#include "kit/note_builder.h"
#include "kit/qt/classroom.h"
#include "kit/wire_tap.h"
#include "pictures/qt_text.h"

namespace kuralim {
namespace {

constexpr char kConfirm[] = "確認(かくにん)";

class ClientLogin : public testing::Test, protected kit::Classroom {
protected:
    kit::DesktopWindow AskToLogIn(const QString& className, const QString& number) {
        desktop.Window("クラリム").Click("始めよう");
        desktop.Window("あなたの学年、組、番号は？")
            .Choose("学年、組", className)
            .Choose("番号", number)
            .Screenshot("class-and-number")
            .Click("次へ");
        return desktop.Window(kConfirm);
    }
};

TEST_F(ClientLogin, APupilLogsInChangesThePasswordAndLogsInAgain) {
    school.SetPassword(kit::kClassmate, "abc");
    const QString name = ToQt(school.Member(kit::kClassmate).name);
    const kit::WireTap tap(school.Port());
    ASSERT_TRUE(school.Client().Set("Config", "Port", Sjis::Number(tap.Port())));
    kit::DesktopProgram client = Start("KRDESK");
    kit::DesktopWindow main = desktop.Window("クラリム");
    main.WaitForText("始めよう").Screenshot("start-screen");

    AskToLogIn("３年１組", " 2番")
        .WaitForText(name + "さんですね？")
        .Enter("パスワード", "ABC")
        .Screenshot("password")
        .Click("はい");
    desktop.Window("ヒント").WaitForText("パスワードがちがいます。").Screenshot("wrong-password").Click("はい");
    desktop.Window(kConfirm).Click("はい", "ctrl");
    desktop.Window("パスワードを変えよう。")
        .Type("abc")
        .Press("Tab")
        .Type("xyz")
        .Press("Tab")
        .Type("xyz")
        .Screenshot("change-password")
        .Click("次へ");
    desktop.Window(kConfirm).Enter("パスワード", "xyz").Click("はい");
    main.WaitForText("３年１組２番　" + name).Screenshot("main-menu");
    EXPECT_EQ(ReadSessionFile(Temp() / "LOGIN.DAT").classId, "30102");

    const Path copied = school.Put(Temp() / "clipboard/text", "ひみつの手紙");
    main.Click("終わり").WaitForText("始めよう");
    EXPECT_FALSE(Exists(Temp() / "LOGIN.DAT"));
    EXPECT_FALSE(Exists(copied)) << "the next pupil could paste it";
    AskToLogIn("３年１組", " 2番").Type("xyz").Press("Return");
    main.WaitForText(name).Click("終わり").WaitForText("始めよう").Menu({"ファイル", "終わり"});
    EXPECT_EQ(client.WaitForExit(), 0);

    // Only the change itself carries a password, the new one, and no login does.
    const std::string wire = tap.Captured();
    EXPECT_THAT(wire, testing::HasSubstr("013 PROOF "));
    for (const Sjis& secret : {EncodePassword("abc"), Sjis("ABC"), Sjis("xyz")}) {
        EXPECT_THAT(wire, testing::Not(testing::HasSubstr(secret.Raw()))) << secret;
    }
    const std::string changed = EncodePassword("xyz").Raw();
    EXPECT_EQ(wire.find(changed), wire.rfind(changed));
}

// A classroom kiosk may run without a window manager; then the client alone places its dialogs, as it does with one.
TEST_F(ClientLogin, TheLoginsDialogsAndBoxesStandInTheMiddleOfTheClientOnSmallScreens) {
    school.SetPassword(kit::kClassmate, "abc");
    for (const kit::KioskScreen& screen : kit::SmallKioskScreens()) {
        const QString& name = screen.name;
        SCOPED_TRACE(name.toStdString());
        kit::VirtualDesktop kiosk(screen.size, screen.manager);
        StartOn(kiosk, "KRDESK", {}, ToSjis("pc-" + name));
        kit::DesktopWindow main = kiosk.Window("クラリム");
        main.WaitForText("始めよう").Click("始めよう");
        kit::DesktopWindow seat = kiosk.Window("あなたの学年、組、番号は？");
        EXPECT_TRUE(kit::StandsInTheMiddle(seat, main)) << "class and number";
        kiosk.Screenshot("centred-class-and-number-" + name);
        seat.Choose("学年、組", "３年１組").Choose("番号", " 2番").Click("次へ");
        kit::DesktopWindow password = kiosk.Window(kConfirm);
        password.WaitForText("さんですね？");
        EXPECT_TRUE(kit::StandsInTheMiddle(password, main)) << "password";
        kiosk.Screenshot("centred-password-" + name);
        password.Enter("パスワード", "ABC").Click("はい");
        kit::DesktopWindow error = kiosk.Window("ヒント");
        error.WaitForText("パスワードがちがいます。");
        EXPECT_TRUE(kit::StandsInTheMiddle(error, main)) << "error box";
        kiosk.Screenshot("centred-error-" + name);
        error.Click("はい").WaitUntilClosed();
    }
}

TEST_F(ClientLogin, AtAJuniorHighSchoolEveryScreenSpeaksInKanji) {
    ASSERT_TRUE(school.Client().Set("System", "School", "2"));
    school.SetPassword(kit::kPupil, "abc");
    kit::NoteBuilder("理科の実験").Save(school.NoteFolder(kit::kPupil) / "NOTED00.NTD");
    Start("KRDESK");
    kit::DesktopWindow main = desktop.Window("クラリム");
    main.Click("始めよう");
    desktop.Window("あなたの学年、組、番号は？").Press("Return");
    desktop.Window("ヒント")
        .WaitForText("「学年、組」と「番号」を選ぼう。")
        .Screenshot("kanji-choose-class")
        .Click("はい");
    desktop.Window("あなたの学年、組、番号は？").Choose("学年、組", "３年１組").Choose("番号", " 1番").Click("次へ");
    desktop.Window("確認").Enter("パスワード", "abd").Click("はい");
    desktop.Window("ヒント").WaitForText("先生に相談しよう。").Screenshot("kanji-wrong-password").Click("はい");
    desktop.Window("確認").Enter("パスワード", "abc").Click("はい");
    main.WaitForText("３年１組１番").Screenshot("kanji-main-menu").Click("ノート");

    kit::DesktopWindow list = desktop.Window("ノート");
    list.WaitForText("どれを読む？（ノートを選んで「決めた」をおそう）").Screenshot("kanji-note-list");
    list.Click("その他").Click("ノートフォルダ");
    kit::DesktopWindow folders = desktop.Window("ノートフォルダ");
    folders.WaitForText(">>移動>>").WaitForText("<<移動<<").Screenshot("kanji-note-folders").Click("終わり");
    list.Click("終わり").WaitUntilClosed();
    main.Click("終わり").WaitForText("始めよう");
}

TEST_F(ClientLogin, AnAutomaticLoginNeedsANumberAndEndsWithItsSession) {
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    kit::DesktopProgram direct = Start("KRDESK");
    desktop.Window("クラリム").WaitForText("直接起動できません。").Click("OK");
    direct.WaitForExit();

    kit::DesktopProgram client = Start("KRDESK", {"30101"});
    kit::DesktopWindow main = desktop.Window("クラリム");
    main.WaitForText("３年１組１番").Screenshot("automatic-login");
    EXPECT_EQ(Start("KRDESK", {"30102"}).WaitForExit(), 0) << "one client on a PC";
    main.Click("終わり");
    EXPECT_EQ(client.WaitForExit(), 1);
}

TEST_F(ClientLogin, AnAutomaticLoginThatFindsNoServerLeavesTheStartScreen) {
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    school.StopServer();
    Start("KRDESK", {"30101"});
    desktop.Window("先生を呼んでください").WaitForText("プログラムを動かしてあげてください。").Click("はい");
    kit::DesktopWindow main = desktop.Window("クラリム");
    main.WaitForText("始めよう").Screenshot("start-without-server");

    school.StartServer();
    main.Click("始めよう").WaitForText("３年１組１番");
}

TEST_F(ClientLogin, ADamagedMenuPictureIsReportedAndTheMenuOpensWithoutIt) {
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    school.Put(school.Programs() / "KRDESKB.BMP", "BM damaged");
    Start("KRDESK", {"30101"});
    desktop.Window("クラリム").WaitForText("Invalid bitmap file").Click("OK");
    desktop.Window("クラリム").WaitForText("３年１組１番").Screenshot("menu-without-picture").Click("終わり");
}

TEST_F(ClientLogin, ASettingsFileSavedAsUtf8IsNamedInABoxAndTheClientEnds) {
    const Path settings = school.Client().FilePath();
    ASSERT_TRUE(ReplaceFile(settings, Sjis::FromBytes("[System]\r\nSchoolName=わたしたちの学校\r\n")));
    kit::DesktopProgram client = Start("KRDESK");
    desktop.Window("確認")
        .WaitForText(ToQtPath(settings) + " の 2 行目に、CP932")
        .WaitForText("iconv -f UTF-8 -t CP932")
        .Screenshot("settings-in-utf8")
        .Click("OK");
    EXPECT_EQ(client.WaitForExit(), 1);
}

TEST_F(ClientLogin, TheSizeChosenAtTheStartAppliesFromTheLogin) {
    ASSERT_TRUE(school.Client().Set("Config", "DeskTopCover", "ON"));
    Start("KRDESK");
    kit::DesktopWindow main = desktop.Window("クラリム");
    main.Menu({"ヘルプ", "バージョン情報..."});
    desktop.Window("バージョン情報").Screenshot("about").Click("OK");
    main.Menu({"設定", "画面のサイズ", "800×600"});
    AskToLogIn("３年１組", " 1番").Click("はい");
    EXPECT_EQ(main.WaitForText("３年１組１番").Geometry().size(), QSize(800, 600));
    desktop.Screenshot("medium-on-cover");

    main.DoubleClick("タイトルバー").Click("ノート");
    EXPECT_EQ(desktop.Window("ノート").WaitUntilActive().Geometry().size(), QSize(1280, 1024));
    desktop.Window("ノート").Click("終わり").WaitUntilClosed();
    main.Screenshot("main-menu-full").Click("終わり");
    EXPECT_EQ(main.WaitForText("始めよう").Geometry().size(), QSize(640, 480));
}

}  // namespace
}  // namespace kuralim
