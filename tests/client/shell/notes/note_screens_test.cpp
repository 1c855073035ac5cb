#include <gmock/gmock.h>

#include <QAbstractItemView>

#include "base/disk_seam.h"
#include "base/files.h"
#include "base/format.h"
#include "client/shell/login/login_sequence.h"
#include "client/shell/notes/deleting.h"
#include "client/shell/notes/floppy_screen.h"
#include "client/shell/notes/leftover_rescue.h"
#include "client/shell/notes/note_copy_screen.h"
#include "client/shell/notes/note_folder_screen.h"
#include "client/shell/notes/note_list_screen.h"
#include "kit/failing_disk.h"
#include "kit/note_builder.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/widgets.h"
#include "kit/school.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

using kit::Click;
using kit::ClickItem;
using kit::ItemTexts;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr char kConfirm[] = "確認(かくにん)";
constexpr char kLeft[] = "左のリスト";
constexpr char kRight[] = "右のリスト";

class NoteScreens : public testing::Test {
protected:
    NoteScreens() {
        school.StartServer();
        state.settings.login.autoLogin = AutoLogin::Silent;
        EXPECT_EQ(LoginSequence(nullptr, state, kit::kPupil, false).Run(), LoginResult::LoggedIn);
    }

    static Path Write(const Path& file, const Sjis& title, const Sjis& time = "202604010900") {
        return kit::NoteBuilder(title).Field(NoteField::TimeStamp, time).Save(file);
    }

    /// Runs a two-list screen: `work` acts on it, and `boxes` announces the dialogs that it opens on the way.
    template <class TwoLists>
    void Run(const std::function<void()>& boxes, const kit::DialogDriver::Action& work) {
        TwoLists screen(nullptr, state);
        dialogs.Work(screen.windowTitle(), [&](QWidget& window) {
            boxes();
            work(window);
            Click(window, "終わり");
        });
        screen.Run();
    }

    void NameFolder(const QString& caption, const QString& name) {
        dialogs.Work(caption, [name](QWidget& dialog) {
            kit::Enter(dialog, "ノートフォルダの名前は？", name);
            Click(dialog, "決めた");
        });
    }

    kit::School school;
    const kit::ScratchFolder temp;
    const kit::ScopedVariable home{"KURALIM_HOME", school.Programs().Native()};
    const kit::ScopedVariable pc{"TEMP", temp.Root().Native()};
    const Path notes = school.NoteFolder(kit::kPupil);
    const Path floppy = school.Programs() / "drives/A";
    ClientState state;
    kit::DialogDriver dialogs;
};

TEST_F(NoteScreens, AFailedDeleteIsNeitherAnnouncedNorLogged) {
    const Path note = Write(notes / "A.NTD", "作文");
    CNoteListDlg screen(nullptr, state);
    screen.show();
    Click(screen, "その他");
    Click(screen, "すてよう");
    {
        const kit::FailingDisk disk({.onlyOnce = true, .within = "A.NTD", .error = EACCES});
        dialogs.Answer(kConfirm, "はい").Answer("確認", "削除できませんでした。", "OK");
        Click(screen, "決めた");
    }
    EXPECT_TRUE(IsFile(note));

    dialogs.Answer(kConfirm, "はい").Answer(kConfirm, "をすてました。", "");
    Click(screen, "決めた");
    EXPECT_TRUE(kit::WaitUntil([&] { return school.EventLog().Contains("\"Delete\""); }));
    EXPECT_FALSE(school.EventLog().After("\"Delete\"").Contains("\"Delete\""));
}

TEST_F(NoteScreens, ListsFoldersThenNotesNewestFirstAndMovesOnlyNotes) {
    Write(notes / "A.NTD", "[古い]", "199904010900");
    Write(notes / "B.ntd", "新しい");
    Write(notes / "C.TXT", "ほかの名前");
    school.Put(notes / "D.NTD", Sjis::Repeat('x', 600));
    Write(notes / "発表/NOTED00.NTD", "先客");

    Run<CNoteFolderDlg>([&] { dialogs.Answer(kConfirm, "ノートだけをい動します。", "はい"); },
                        [&](QWidget& screen) {
                            EXPECT_THAT(ItemTexts(screen, kLeft), ElementsAre("発表", "新しい", "[古い]"));
                            EXPECT_FALSE(kit::Control(screen, ">>い動>>").isEnabled());
                            kit::DoubleClickItem(screen, kRight, "発表");
                            kit::Control<QAbstractItemView>(screen, kLeft).selectAll();
                            Click(screen, ">>い動>>");
                            EXPECT_THAT(ItemTexts(screen, kLeft), ElementsAre("発表"));
                            EXPECT_THAT(ItemTexts(screen, kRight), ElementsAre("", "先客", "新しい", "[古い]"));
                        });
}

TEST_F(NoteScreens, AFolderNameCannotLeaveTheNoteFolderOrReplaceAnother) {
    ASSERT_TRUE(MakeFolder(notes / "理科"));
    Run<CNoteFolderDlg>(
        [&] {
            for (const char* name : {"..", "../外", "a:b", "a*"}) {
                NameFolder("フォルダを作ろう", name);
                dialogs.Answer("確認", "フォルダが作成できませんでした。", "OK");
            }
            NameFolder("フォルダを作ろう", "発表");
            NameFolder("フォルダの名前を変えよう", "理科");
            dialogs.Answer("ヒント", "すでに作られています。", "はい");
            NameFolder("フォルダの名前を変えよう", "ソフト");
        },
        [&](QWidget& screen) {
            Click(screen, "ﾌｫﾙﾀﾞを作ろう");
            kit::DoubleClickItem(screen, kRight, "発表");
            ClickItem(screen, kLeft, "発表");
            Click(screen, "ﾌｫﾙﾀﾞの名前を変えよう");
            EXPECT_THAT(ItemTexts(screen, kRight), ElementsAre("ソフト", "理科")) << "falls back to the root";
        });
    EXPECT_EQ(ListSubfolders(notes.Parent()).size(), 1U);
}

TEST_F(NoteScreens, DeletingAFolderFollowsNoLink) {
    const Path classmates = Write(school.NoteFolder(kit::kClassmate) / "A.NTD", "人のノート");
    Write(notes / "箱/中/A.NTD", "中のノート");
    ASSERT_TRUE(MakeLink(notes / "箱/link", classmates.Parent()));

    Run<CNoteFolderDlg>([&] { dialogs.Answer(kConfirm, "フォルダをすてます。", "はい"); },
                        [](QWidget& screen) {
                            ClickItem(screen, kLeft, "箱");
                            Click(screen, "消そう");
                        });
    EXPECT_THAT(*ListFolder(notes), IsEmpty());
    EXPECT_TRUE(IsFile(classmates));
    EXPECT_TRUE(kit::WaitUntil([&] { return school.EventLog().Contains("\"Delete\",\"中のノート\""); }));
}

TEST_F(NoteScreens, AFolderThatCannotBeEmptiedStillLosesItsOtherNotes) {
    const Path box = notes / "箱";
    const Path locked = Write(box / "a/locked.NTD", "残る");
    const Path other = Write(box / "b.NTD", "消える");
    SetDiskGuard([](DiskStep step, const std::string& path) {
        return step == DiskStep::Remove && path.find("locked") != std::string::npos ? Status::Error(EACCES) : Status();
    });
    const bool deleted = DeleteFolder(box, nullptr);
    SetDiskGuard({});
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(IsFile(locked));
    EXPECT_FALSE(IsFile(other));
}

TEST_F(NoteScreens, TheCopyScreenReachesAFolderOnAnyDrive) {
    state.session.isTeacher = true;
    Write(notes / "A.NTD", "作文");
    ASSERT_TRUE(MakeFolders(floppy / "発表"));
    ASSERT_TRUE(MakeLink(floppy.Parent() / "E", temp / "unplugged"));

    Run<CNoteCopyDlg>(
        [&] {
            dialogs.Work("ドライブ・フォルダをえらぼう", [](QWidget& chooser) {
                kit::Choose(chooser, "ドライブ", "[-e-]");
                kit::Choose(chooser, "ドライブ", "[-a-]");
                EXPECT_THAT(ItemTexts(chooser, "フォルダ"), ElementsAre("[発表]"));
                kit::DoubleClickItem(chooser, "フォルダ", "[発表]");
                kit::SaveScreenshot(chooser, "drive-chooser");
                Click(chooser, "決めた");
            });
            dialogs.Answer("ヒント", "ドライブの用意ができていません。", "はい");
        },
        [](QWidget& screen) {
            EXPECT_FALSE(kit::Control(screen, ">>コピー>>").isEnabled());
            Click(screen, "ドライブ・フォルダをえらぼう");
            ClickItem(screen, kLeft, "作文");
            Click(screen, ">>コピー>>");
            ClickItem(screen, kLeft, "作文");
            Click(screen, "コピー");
            EXPECT_THAT(ItemTexts(screen, kLeft), ElementsAre("作文", "作文(ｺﾋﾟｰ)"));
            kit::SaveScreenshot(screen, "note-copy");
        });
    EXPECT_TRUE(IsFile(floppy / "発表/NOTED00.NTD"));
}

TEST_F(NoteScreens, AFloppyTakesNotesOnlyWhenItIsOnesOwnAndHasRoom) {
    Write(notes / "A.NTD", "作文");
    const Path identity = school.Put(floppy / "LOGIN.DAT", "[Config]\r\nUserID=999999\r\n");
    const auto copy = [](QWidget& screen) {
        ClickItem(screen, kLeft, "作文");
        Click(screen, ">>コピー>>");
    };
    Run<CFloppyDlg>(
        [&] { dialogs.Answer("ヒント", "『A:』に他の人のフロッピー", "はい").Answer(kConfirm, "いっぱい", "はい"); },
        [&](QWidget& screen) {
            copy(screen);
            ASSERT_TRUE(RemoveFile(identity));
            {
                const kit::FailingDisk full({.within = "NOTED"});
                copy(screen);
            }
            EXPECT_EQ(ListFiles(floppy).size(), 1U) << "only LOGIN.DAT";
            copy(screen);
            copy(screen);
            EXPECT_THAT(ItemTexts(screen, kRight), ElementsAre("作文", "作文(1)"));
        });
    EXPECT_EQ(ReadSessionFile(identity).userId, state.session.userId);
    EXPECT_TRUE(ReadSessionFile(identity).noteFolder.empty());
}

TEST_F(NoteScreens, WithoutAFloppyTheScreenDoesNotOpen) {
    ASSERT_TRUE(RemoveTree(floppy));
    dialogs.Answer(kConfirm, "ドライブA:にディスクがありません。", "もう一度読む").Answer(kConfirm, "やめる");
    CFloppyDlg(nullptr, state).Run();
}

TEST_F(NoteScreens, ALeftoverStaysUntilItIsStored) {
    const Path older = Write(temp / "LEFTOVER/000001/KNP1001.TMP", "前のノート");
    temp.Put("LEFTOVER/000001/KNP1002.TMP", "[Config]\r\nUserID=999999\r\nUserName=転校生\r\n");
    const Path newer = Write(temp / "KNP1001.TMP", "後のノート");
    temp.Put("KNP1002.TMP", "[Config]\r\nUserID=../../x\r\n");
    {
        const kit::FailingDisk full({.within = notes.Native()});
        dialogs.Answer("先生を呼んでください", "前のノート", "保存する")
            .Answer("ヒント", "書き込むことができません。", "はい");
        dialogs.Answer("先生を呼んでください", "後のノート", "このまま残しておく");
        RescueLeftovers(nullptr, state);
    }
    EXPECT_TRUE(IsFile(older) && IsFile(newer));

    dialogs.Answer("先生を呼んでください", "保存する").Answer("確認", "作成者のディスクは用意されていません。", "はい");
    dialogs.Answer("先生を呼んでください", "保存する").Answer("確認", "作成者が特定できません。", "はい");
    RescueLeftovers(nullptr, state);
    EXPECT_EQ(ListFiles(notes).size(), 2U);
    EXPECT_FALSE(IsFile(older) || IsFile(newer));
}

TEST_F(NoteScreens, AWorkingCopyWaitsQuietlyWhenTheEditorCannotStart) {
    const Path header = Write(temp / "KNH1000.TMP", "書きかけ");
    temp.Put("KNT1100.TMP", "一ページ目");
    dialogs.Answer("先生を呼んでください", "書きかけ", "保存する");
    RescueLeftovers(nullptr, state);
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_TRUE(IsFile(header));
    EXPECT_THAT(ListFiles(notes), IsEmpty());
}

}  // namespace
}  // namespace kuralim::client
