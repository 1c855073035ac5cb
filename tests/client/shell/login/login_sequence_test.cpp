#include "client/shell/login/login_sequence.h"

#include <gmock/gmock.h>

#include <QLineEdit>
#include <QTimer>

#include "base/files.h"
#include "base/format.h"
#include "formats/password.h"
#include "formats/password_file.h"
#include "formats/password_proof.h"
#include "kit/failing_disk.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/widgets.h"
#include "kit/school.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr char kConfirm[] = "確認(かくにん)";
constexpr char kSeatDialog[] = "あなたの学年、組、番号は？";

class Login : public testing::Test {
protected:
    Login() { school.StartServer(); }

    LoginResult Run(int loginNumber = 0, bool ctrlHeld = false) {
        return LoginSequence(nullptr, state, loginNumber, ctrlHeld).Run();
    }

    void ChooseSeat(const QString& className, const QString& number) {
        dialogs.Work(kSeatDialog, [=](QWidget& dialog) {
            kit::Choose(dialog, "学年、組", className);
            EXPECT_FALSE(kit::Control(dialog, "次へ").isEnabled());
            kit::Choose(dialog, "番号", number);
            kit::Click(dialog, "次へ");
        });
    }

    void EnterPassword(const QString& password) {
        dialogs.Work(kConfirm, [=](QWidget& dialog) {
            kit::Enter(dialog, "パスワード", password);
            kit::Click(dialog, "はい");
        });
    }

    void InsertNoteDisk(std::int32_t owner) {
        school.Put(disk / "LOGIN.DAT",
                   Format("[Config]\r\nUserID=%06d\r\nClasID=%05d\r\n", school.Member(owner).userId, owner));
    }

    kit::School school;
    const kit::ScratchFolder temp;
    const kit::ScopedVariable home{"KURALIM_HOME", school.Programs().Native()};
    const kit::ScopedVariable pc{"TEMP", temp.Root().Native()};
    const Path disk = school.Programs() / "drives/A";
    ClientState state;
    kit::DialogDriver dialogs;
};

TEST_F(Login, AFreeSeatOrANoLeadsBackToTheChoice) {
    ChooseSeat("１年１組", " 6番");
    dialogs.Answer("ヒント", "その番号の人はいません。", "はい");
    ChooseSeat("１年１組", " 1番");
    dialogs.Answer(kConfirm, "１年１組１番", "いいえ");
    ChooseSeat("３年１組", "40番");
    EnterPassword("");
    ASSERT_TRUE(RemoveTree(school.NoteFolder(30140).Parent()));

    ASSERT_EQ(Run(), LoginResult::LoggedIn);
    const SessionFile file = ReadSessionFile();
    EXPECT_EQ(file.userName, school.Member(30140).name);
    EXPECT_EQ(file.className, "３年１組");
    EXPECT_TRUE(IsSameFile(file.noteFolder, school.NoteFolder(30140)));
    EXPECT_TRUE(state.noteRoot.SameAs(file.noteFolder));
}

// The teacher of the class types the teacher's own password for a pupil who forgot theirs.
TEST_F(Login, ATeachersPasswordStandsInForAPupilsOnly) {
    school.SetPassword(kit::kPupil, "abc");
    school.SetPassword(kit::kTeacher, "sensei");
    ASSERT_TRUE(WriteClassInCharge(school.HomeFolder(kit::kTeacher), 301));
    InsertNoteDisk(kit::kTeacher);

    EnterPassword("wrong");
    dialogs.Answer("ヒント", "パスワードがちがいます。", "はい").Answer(kConfirm, "いいえ");
    EXPECT_EQ(Run(kit::kTeacher), LoginResult::Declined);
    EXPECT_FALSE(Exists(SessionFilePath()));

    EnterPassword("wrong");
    dialogs.Answer("ヒント", "パスワードがちがいます。", "はい");
    EnterPassword("sensei");
    EXPECT_EQ(Run(kit::kPupil), LoginResult::LoggedIn) << "the teacher's note disk alone lets nobody in";
}

// Nothing on the pupil's PC can vouch for a user whom the server asks for a password.
TEST_F(Login, WhoHasAPasswordTypesItWhateverTheSettings) {
    school.SetPassword(kit::kPupil, "abc");
    state.settings.login.passwordUse = false;
    const std::function<void()> settings[] = {
        [&] { state.settings.login.autoLogin = AutoLogin::Silent; },
        [&] { state.settings.login.autoLogin = AutoLogin::ConfirmOnly; },
        [&] {
            state.settings.login.autoLogin = AutoLogin::Off;
            state.settings.login.noteDiskUse = true;
            InsertNoteDisk(kit::kPupil);
        },
    };
    for (const auto& set : settings) {
        set();
        EnterPassword("abd");
        dialogs.Answer("ヒント", "パスワードがちがいます。", "はい");
        EnterPassword("abc");
        EXPECT_EQ(Run(state.settings.login.noteDiskUse ? 0 : kit::kPupil), LoginResult::LoggedIn);
        EXPECT_TRUE(state.session.hasPassword);
        state.link.NetLogout();
    }
}

// After many wrong tries the server answers late; the windows must not freeze meanwhile.
TEST_F(Login, TheWindowsAreStillServedWhileTheServerMakesAGuessWait) {
    school.SetPassword(kit::kPupil, "abc");
    bool served = false;
    dialogs.Work(kConfirm, [&](QWidget& dialog) {
        // Just before the pupil's try, so that the server surely makes it wait.
        kit::ProtocolClient guesser = school.Connect();
        guesser.Ask(Format("080 LOGIN %d", school.Member(kit::kPupil).userId));
        for (int guess = 0; guess < 5; ++guess) {
            const Sjis challenge = guesser.Require("012 CHALLENGE").Mid(7);
            EXPECT_EQ(guesser.Ask("013 PROOF " + *PasswordProof(EncodePassword("x"), challenge)), "021 WRONG_PASSWORD");
        }
        kit::Enter(dialog, "パスワード", "abc");
        QTimer::singleShot(100, [&] {
            // The dialog stays up, and says why nothing happens.
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(kit::VisibleText(dialog).contains("パスワードをたしかめています。"))
                << kit::VisibleText(dialog).toStdString();
            served = true;
        });
        kit::Click(dialog, "はい");
    });
    EXPECT_EQ(Run(kit::kPupil), LoginResult::LoggedIn);
    EXPECT_TRUE(served);
}

// To make room for another connection from its address, a server closes one that has no login yet, which may be this
// one while the pupil takes a while in a dialog: the login goes on on a new connection, unnoticed. Once the pupil is
// in, a closed connection is reported as lost.
TEST_F(Login, AConnectionClosedBeforeTheLoginGoesOnUnnoticed) {
    school.SetPassword(kit::kPupil, "abc");
    const auto closeConnections = [&] {
        school.KillServer();
        school.StartServer();
    };
    dialogs.Work(kSeatDialog, [&](QWidget& dialog) {
        closeConnections();
        kit::Choose(dialog, "学年、組", "３年１組");
        kit::Choose(dialog, "番号", " 1番");
        kit::Click(dialog, "次へ");
    });
    dialogs.Work(kConfirm, [&](QWidget& dialog) {
        closeConnections();
        kit::Enter(dialog, "パスワード", "abc");
        kit::Click(dialog, "はい");
    });
    ASSERT_EQ(Run(), LoginResult::LoggedIn);
    EXPECT_EQ(ReadSessionFile().userName, school.Member(kit::kPupil).name);

    closeConnections();
    dialogs.Answer("先生を呼んでください。", "ノートサーバとの通信に問題があります。", "はい");
    EXPECT_FALSE(state.link.HasNewMail());
    EXPECT_FALSE(state.link.IsConnected());
    EXPECT_TRUE(dialogs.IsDone());
}

TEST_F(Login, ALostServerIsNotAMissingPassword) {
    school.SetPassword(kit::kPupil, "abc");
    dialogs.Work(kConfirm, [&](QWidget& dialog) {
        school.KillServer();
        kit::Click(dialog, "はい");
    });
    dialogs.Answer("先生を呼んでください。", "はい");
    EXPECT_EQ(Run(kit::kPupil), LoginResult::Declined);

    dialogs.Answer("先生を呼んでください", "クラリムサーバの\nプログラムを動かして", "はい");
    EXPECT_EQ(Run(kit::kPupil), LoginResult::Stopped);
}

// A PASSWORD.TXT that the server cannot read lets nobody in, neither at the login nor at the proof, and only the
// teacher can mend it.
TEST_F(Login, ALoginThatTheServerCannotServeNowSaysToTellTheTeacher) {
    const Path unreadable = school.HomeFolder(kit::kPupil) / "PASSWORD.TXT";
    for (const int level : {1, 2}) {
        state.settings.system.school = level;
        const char* told = level == 1 ? "先生にしらせて下さい。" : "先生に知らせて下さい。";
        const char* caption = level == 1 ? kConfirm : "確認";
        ASSERT_TRUE(RemoveTree(unreadable));
        ASSERT_TRUE(MakeFolders(unreadable));
        dialogs.Work("ヒント", [&](QWidget& box) {
            EXPECT_TRUE(kit::VisibleText(box).contains(told));
            kit::SaveScreenshot(box, QString("login-unavailable-level%1").arg(level));
            kit::Click(box, "はい");
        });
        EXPECT_EQ(Run(kit::kPupil), LoginResult::Stopped);
        EXPECT_TRUE(dialogs.IsDone());

        ASSERT_TRUE(RemoveTree(unreadable));
        school.SetPassword(kit::kPupil, "abc");
        dialogs.Work(caption, [&](QWidget& dialog) {
            ASSERT_TRUE(RemoveFile(unreadable));
            ASSERT_TRUE(MakeFolders(unreadable));
            kit::Enter(dialog, "パスワード", "abc");
            kit::Click(dialog, "はい");
        });
        dialogs.Answer("ヒント", told, "はい");
        EXPECT_EQ(Run(kit::kPupil), LoginResult::Declined);
        EXPECT_TRUE(dialogs.IsDone());
        EXPECT_FALSE(Exists(SessionFilePath()));
    }
}

// The server tells that a user with a password is on elsewhere only after the right password.
TEST_F(Login, TheRightPasswordOfAUserWhoIsOnElsewhereSaysThatTheNameIsInUse) {
    school.SetPassword(kit::kPupil, "abc");
    const kit::ProtocolClient elsewhere = school.Login(kit::kPupil, "abc");
    EnterPassword("abc");
    dialogs.Answer("ヒント", "他のコンピュータを使っています。", "はい");
    EXPECT_EQ(Run(kit::kPupil), LoginResult::Stopped);

    // Also where it is the old password of a change, which then changes nothing.
    dialogs.Work(kConfirm, [](QWidget& dialog) {
        kit::Enter(dialog, "パスワード", "abc");
        kit::Click(dialog, "はい", Qt::ControlModifier);
    });
    dialogs.Work("パスワードを変えよう。", [](QWidget& dialog) {
        kit::Enter(dialog, "これまでのパスワードを入れてください。", "abc");
        kit::Enter(dialog, "新しいパスワードを入れてください。", "xyz");
        kit::Enter(dialog, "新しいパスワードをもう一度入れてください。", "xyz");
        kit::Click(dialog, "次へ");
    });
    dialogs.Answer("ヒント", "他のコンピュータを使っています。", "はい");
    dialogs.Answer(kConfirm, "いいえ");
    EXPECT_EQ(Run(kit::kPupil), LoginResult::Declined);
    EXPECT_EQ(ReadPasswordFile(school.HomeFolder(kit::kPupil))->stored, EncodePassword("abc"));
}

TEST_F(Login, EvenALoginWithoutDialogsSaysThatTheNameIsInUse) {
    const kit::ProtocolClient elsewhere = school.Login(kit::kPupil);
    state.settings.login.autoLogin = AutoLogin::Silent;
    dialogs.Answer("ヒント", "他のコンピュータを使っています。", "はい");
    EXPECT_EQ(Run(kit::kPupil), LoginResult::Stopped);
}

TEST_F(Login, AFirstPasswordIsSetWithoutAnOldOne) {
    const auto propose = [&](const QString& first, const QString& second) {
        dialogs.Work("パスワードを決めよう。", [=](QWidget& dialog) {
            kit::Enter(dialog, "新しいパスワードを入れてください。", first);
            kit::Enter(dialog, "新しいパスワードをもう一度入れてください。", second);
            kit::Click(dialog, "次へ");
        });
    };
    dialogs.Work(kConfirm, [](QWidget& dialog) { kit::Click(dialog, "はい", Qt::ControlModifier); });
    propose("abc", "abd");
    dialogs.Answer("ヒント", "新しいパスワードがちがいます。", "はい");
    propose("abc", "abc");
    dialogs.Answer("ヒント", "パスワードをかえました。", "はい");
    EnterPassword("");
    dialogs.Answer("ヒント", "パスワードがちがいます。", "はい");
    EnterPassword("abc");

    EXPECT_EQ(Run(kit::kPupil), LoginResult::LoggedIn);
    EXPECT_TRUE(state.session.hasPassword);
    EXPECT_EQ(ReadPasswordFile(school.HomeFolder(kit::kPupil))->stored, "MjZhYmMAAAAA");
}

TEST_F(Login, AChangeNeedsTheOldPasswordAndThenAsksForTheNewOne) {
    school.SetPassword(kit::kPupil, "abc");
    state.settings.system.school = 2;
    const auto change = [&](const QString& old) {
        dialogs.Work("パスワードを変えよう。", [=](QWidget& dialog) {
            kit::Enter(dialog, "これまでのパスワードを入れてください。", old);
            kit::Enter(dialog, "新しいパスワードを入れてください。", "xyz");
            kit::Enter(dialog, "新しいパスワードをもう一度入れてください。", "xyz");
            kit::Click(dialog, "次へ");
        });
    };
    dialogs.Work("確認", [](QWidget& dialog) {
        kit::Enter(dialog, "パスワード", "abc");
        kit::Click(dialog, "はい", Qt::ControlModifier);
    });
    change("abd");
    dialogs.Answer("ヒント", "これまでのパスワードがちがいます。", "はい");
    change("abc");
    dialogs.Work("ヒント", [](QWidget& box) {
        EXPECT_TRUE(kit::VisibleText(box).contains("パスワードを変えました。")) << kit::VisibleText(box).toStdString();
        kit::SaveScreenshot(box, "password-changed-level2");
        kit::Click(box, "はい");
    });
    dialogs.Work("確認", [](QWidget& dialog) {
        EXPECT_EQ(kit::Control<QLineEdit>(dialog, "パスワード").text(), "") << "the old one would be wrong now";
        EXPECT_TRUE(kit::ProcessEventsUntil([&] { return kit::Control<QLineEdit>(dialog, "パスワード").hasFocus(); }));
        kit::Enter(dialog, "パスワード", "xyz");
        kit::Click(dialog, "はい");
    });

    EXPECT_EQ(Run(kit::kPupil), LoginResult::LoggedIn);
    EXPECT_EQ(ReadPasswordFile(school.HomeFolder(kit::kPupil))->stored, EncodePassword("xyz"));
}

// As on a classroom PC, where pupils may not change KRDESKCL.INI.
TEST_F(Login, TheNextStartShowsTheSchoolsNameAlsoWhereTheSettingsCannotBeWritten) {
    ASSERT_TRUE(ClientSettingsFile().Set("System", "SchoolName", ""));
    state.settings.login.autoLogin = AutoLogin::Silent;
    {
        const kit::FailingDisk disk({.within = school.Programs().Utf8(), .error = EACCES});
        ASSERT_EQ(Run(kit::kPupil), LoginResult::LoggedIn);
    }
    EXPECT_EQ(ClientSettingsFile().Get("System", "SchoolName"), "");
    const ClientState nextStart;
    EXPECT_EQ(nextStart.settings.system.schoolName, school.System().Get("System", "SchoolName"));
}

TEST_F(Login, ANoteDiskMustBeThereBeOneAndNameAKnownUser) {
    state.settings.login.noteDiskUse = true;
    const std::pair<Sjis, QString> cases[] = {
        {"", "ノートディスクではありません。"},
        {"[Config]\r\nUserID=../000001\r\n", "ノートディスクをコンピュータに入れてね。"},
        {"[Config]\r\nUserID=999999\r\n", "だれのものかわかりません。"},
    };
    for (const auto& [sessionFile, complaint] : cases) {
        if (!sessionFile.empty()) {
            school.Put(disk / "LOGIN.DAT", sessionFile);
        }
        dialogs.Answer("ヒント", complaint, "");
        EXPECT_EQ(Run(), LoginResult::Stopped);
    }

    InsertNoteDisk(kit::kClassmate);
    dialogs.Answer(kConfirm, "はい").Answer("ヒント", "他の人のノートディスク", "はい");
    EXPECT_EQ(Run(kit::kPupil), LoginResult::Stopped);

    ASSERT_TRUE(RemoveTree(disk));
    dialogs.Answer("ヒント", "入れた");
    EXPECT_EQ(Run(), LoginResult::Stopped);
    dialogs.Answer(kSeatDialog, "やめる");
    EXPECT_EQ(Run(0, true), LoginResult::Stopped) << "Ctrl leads past the disk";
    state.settings.login.ctrlKeyUse = false;
    EXPECT_EQ(Run(0, true), LoginResult::Stopped);
}

TEST_F(Login, AWriteProtectedNoteDiskIsTriedAgain) {
    state.settings.login.noteDiskUse = true;
    InsertNoteDisk(kit::kPupil);
    ASSERT_TRUE(SetReadOnly(disk, true));
    dialogs.Answer(kConfirm, "はい").Work("ヒント", [&](QWidget& hint) {
        kit::SaveScreenshot(hint, "write-protected");
        EXPECT_TRUE(SetReadOnly(disk, false));
        kit::Click(hint, "あなをふさぎました");
    });

    EXPECT_EQ(Run(), LoginResult::LoggedIn);
    EXPECT_EQ(ReadSessionFile(disk / "LOGIN.DAT").className, "３年１組");
    EXPECT_TRUE(ReadSessionFile(disk / "LOGIN.DAT").noteFolder.empty());
    EXPECT_FALSE(ReadSessionFile().noteFolder.empty());
}

TEST_F(Login, SaysWhatTheComputerLacks) {
    state.settings.login.autoLogin = AutoLogin::Silent;
    dialogs.Answer("ヒント", "めいぼにとうろくされてない", "はい");
    EXPECT_EQ(Run(30199), LoginResult::GaveUp);

    state.settings.config.noteDataPath = temp / "missing";
    dialogs.Answer("先生を呼ぼう", "ノートデータパスの設定", "はい");
    EXPECT_EQ(Run(kit::kPupil), LoginResult::Stopped);

    const kit::ScopedVariable noTemp("TEMP", (temp / "missing").Native());
    dialogs.Answer("先生を呼んでください", "TEMPフォルダがありません。", "はい");
    EXPECT_EQ(Run(kit::kPupil), LoginResult::Stopped);
}

}  // namespace
}  // namespace kuralim::client
