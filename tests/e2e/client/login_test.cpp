#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "base/files.h"
#include "base/format.h"
#include "formats/client_files.h"
#include "formats/command_table.h"
#include "formats/password.h"
#include "formats/password_proof.h"
#include "kit/note_builder.h"
#include "kit/qt/classroom.h"
#include "kit/waiting.h"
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
    desktop.Window("ヒント").WaitForText("パスワードをかえました。").Screenshot("password-changed").Click("はい");
    // The keyboard is back in the password field.
    desktop.Window(kConfirm).WaitForKeyboard().Type("xyz").Press("Return");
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

// Without a window manager the keyboard must come back to the password field after a change, as with one.
TEST_F(ClientLogin, AfterAPasswordChangeTheNewOneIsTypedStraightIntoTheDialogWithoutAWindowManager) {
    school.SetPassword(kit::kClassmate, "abc");
    kit::VirtualDesktop bare({800, 600}, kit::VirtualDesktop::WindowManager::None);
    StartOn(bare, "KRDESK", {"30102"}, "pc1");
    bare.Window(kConfirm).Enter("パスワード", "abc").Click("はい", "ctrl");
    bare.Window("パスワードを変えよう。")
        .Enter("これまでのパスワードを入れてください。", "abc")
        .Enter("新しいパスワードを入れてください。", "xyz")
        .Enter("新しいパスワードをもう一度入れてください。", "xzy")
        .Click("次へ");
    bare.Window("ヒント").WaitForText("新しいパスワードがちがいます。").Click("はい");
    bare.Window("パスワードを変えよう。").WaitForKeyboard().Type("xyz").Press("Tab").Type("xyz").Click("次へ");
    bare.Window("ヒント").WaitForText("パスワードをかえました。").Screenshot("password-changed-bare").Click("はい");
    bare.Window(kConfirm).WaitForKeyboard().Type("xyz").Press("Return");
    bare.Window("クラリム").WaitForText("３年１組２番").Click("終わり");
}

// Guessers at one address keep four proofs for the teacher waiting, each from a PC name never seen there. Her proof
// from a new PC at that address is then answered unchecked, which is no wrong password; from a new PC elsewhere it
// waits its turn, and the dialog stays drawn meanwhile.
TEST_F(ClientLogin, ATeacherAmongGuessersIsToldSheCannotLogInNowAndWaitsInTheDialogElsewhere) {
    school.SetPassword(kit::kTeacher, "sensei");
    const Sjis userId = Format("%06d", school.Member(kit::kTeacher).userId);
    std::atomic<int> wrong = 0;
    std::atomic<bool> stop = false;
    const auto guess = [&](const Sjis& address, const Sjis& pc) {
        kit::ProtocolClient guesser = school.ConnectFrom(address);
        const Sjis reply = guesser.Ask(CommandLine(CommandCode::Connect, Format("9 9 1 %s\n", pc)).Text());
        const Sjis proof = *PasswordProof(EncodePassword("guess"), reply.Mid(reply.FindLastOf(" ") + 1));
        if (guesser.Ask(CommandLine(CommandCode::Proof, proof).Text()) == "021 WRONG_PASSWORD") {
            ++wrong;
        }
    };
    for (int free = 0; free < 5; ++free) {
        guess("127.0.0.8", "probe");
    }
    std::vector<std::jthread> guessers;
    // However the test ends, the guessers stop, and the server's end ends their waits.
    const struct Ending {
        std::atomic<bool>& stop;
        kit::School& school;
        ~Ending() {
            stop = true;
            school.StopServer();
        }
    } ending{stop, school};
    for (int each = 0; each < 8; ++each) {
        guessers.emplace_back([&, each] {
            for (int round = 0; !stop; ++round) {
                try {
                    guess("127.0.0.9", Format("guess%d-%d", each, round));
                } catch (const std::exception&) {
                    // A proof held longer than the client's patience; the next one comes from a new name again.
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    // Until each waiting proof is held for half a minute, and the four places are hardly ever free.
    ASSERT_TRUE(kit::WaitUntil([&] { return wrong >= 11; }, std::chrono::minutes(5))) << wrong << " refused";

    const kit::WireTap guessersAddress(school.Port(), "127.0.0.9");
    ASSERT_TRUE(school.Client().Set("Config", "Port", Sjis::Number(guessersAddress.Port())));
    for (const auto& [level, caption, told] :
         {std::tuple("0", kConfirm, "しばらくまってから"), std::tuple("2", "確認", "しばらく待ってから")}) {
        ASSERT_TRUE(school.Client().Set("System", "School", Sjis::FromUtf8(level)));
        kit::DesktopProgram client = Start("KRDESK", {"90901"}, "pc2");
        desktop.Window(caption).Enter("パスワード", "sensei").Click("はい");
        const QString text = desktop.Window("ヒント").WaitForText(told).Text();
        EXPECT_TRUE(text.contains("今は、このコンピュータからはログインできません。")) << text.toStdString();
        EXPECT_FALSE(text.contains("ちがいます")) << text.toStdString();
        desktop.Window("ヒント").Screenshot(QString("proofs-busy-level%1").arg(level)).Click("はい");
        desktop.Window(caption).Click("いいえ");
        EXPECT_EQ(client.WaitForExit(), 1);
    }

    const kit::WireTap elsewhere(school.Port(), "127.0.0.10");
    ASSERT_TRUE(school.Client().Set("Config", "Port", Sjis::Number(elsewhere.Port())));
    kit::DesktopProgram teacher = Start("KRDESK", {"90901"}, "pc3");
    desktop.Window("確認").Enter("パスワード", "sensei").Click("はい");
    desktop.Window("確認").WaitForText("パスワードを確かめています。しばらく待ってね。").Screenshot("proof-waiting");
    kit::DesktopWindow main = desktop.Window("クラリム");
    // She may wait up to a minute, as long as the desktop's own patience.
    for (int tries = 0;; ++tries) {
        try {
            main.WaitForText(ToQt(school.Member(kit::kTeacher).name));
            break;
        } catch (const std::exception&) {
            ASSERT_LT(tries, 2);
        }
    }
    main.Screenshot("teacher-in-after-waiting");
    main.Click("終わり");
    teacher.WaitForExit();

    // Meanwhile the guessers go on; a pupil who knows the password gets in at a PC never used, with no wait for the
    // proof, and the throttle counts nothing against her.
    school.SetPassword(kit::kClassmate, "abc");
    const kit::WireTap another(school.Port(), "127.0.0.11");
    ASSERT_TRUE(school.Client().Set("Config", "Port", Sjis::Number(another.Port())));
    Start("KRDESK", {"30102"}, "pc4");
    desktop.Window("確認").Enter("パスワード", "abc").Click("はい");
    desktop.Window("クラリム")
        .WaitForText(ToQt(school.Member(kit::kClassmate).name))
        .Screenshot("pupil-in-among-guessers");
    EXPECT_GE(wrong, 11);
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
