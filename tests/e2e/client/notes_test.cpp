#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "base/files.h"
#include "base/format.h"
#include "formats/client_files.h"
#include "formats/leftovers.h"
#include "formats/note/reader.h"
#include "kit/note_builder.h"
#include "kit/qt/classroom.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"

namespace kuralim {
namespace {

constexpr char kConfirm[] = "確認(かくにん)";

class ClientNotes : public testing::Test, protected kit::Classroom {
protected:
    kit::DesktopWindow OpenNotes(std::int32_t classNumber = kit::kPupil) {
        LogIn(classNumber).Click("ノート");
        return desktop.Window("ノート");
    }

    kit::DesktopWindow WriteNewNote(kit::DesktopWindow& list, const QString& title) {
        list.Click("書こう").Click("新しいノート");
        desktop.Window("新しいノートの題名は？").Enter("題名", title).Press("Return").WaitUntilClosed();
        return desktop.Window("rivorar").Type("abc");
    }

    bool ServerLogs(const Sjis& text) {
        return kit::WaitUntil([&] { return school.EventLog().Contains(text); });
    }

    const Path notes = school.NoteFolder(kit::kPupil);
};

TEST_F(ClientNotes, ANewNoteAppearsSelectedAndIsLogged) {
    kit::NoteBuilder("前のノート").Field(NoteField::TimeStamp, "208901010000").Save(notes / "NOTED00.NTD");
    kit::DesktopWindow list = OpenNotes();
    kit::DesktopWindow editor = WriteNewNote(list, "あさがお");
    list.Click("終わり");
    desktop.Window(kConfirm).WaitForText("ノートを書いてるよ。").Click("はい");

    editor.WaitUntilActive().Close();
    desktop.Window("確認（かくにん）").Click("はい");
    list.WaitUntilSelected("あさがお");
    EXPECT_TRUE(ServerLogs("\"Create\",\"あさがお\",\"NOTED01.NTD\""));
}

// KRDESK's box closes as it raises the editor: a window manager asked to give KRDESK the keyboard back would often
// keep the editor behind it, so the box leaves the keyboard to the window manager.
TEST_F(ClientNotes, TheEditorStaysInFrontEachTimeKrdeskSaysItIsStillWriting) {
    kit::DesktopWindow list = OpenNotes();
    kit::DesktopWindow editor = WriteNewNote(list, "あさがお");
    for (int attempt = 1; attempt <= 8; ++attempt) {
        SCOPED_TRACE(attempt);
        list.Click("終わり");
        desktop.Window(kConfirm).WaitForText("ノートを書いてるよ。").Click("はい").WaitUntilClosed();
        editor.WaitUntilActive().WaitForKeyboard();
    }
    editor.Close();
    desktop.Window("確認（かくにん）").Click("はい");
    list.WaitUntilSelected("あさがお");
}

TEST_F(ClientNotes, TheWorkOfAnEditorThatWasEndedIsRecoveredWhileOlderWorkStays) {
    kit::DesktopWindow list = OpenNotes();
    WriteNewNote(list, "前の書きかけ").Signal(SIGTERM).WaitUntilClosed();
    const Path aside = Temp() / "ASIDE";
    ASSERT_TRUE(SetLeftoverAside(Temp()) && MoveFile(Temp() / "LEFTOVER", aside));  // so the next editor asks nothing
    WriteNewNote(list, "後の書きかけ").Signal(SIGTERM).WaitUntilClosed();
    ASSERT_TRUE(MoveFile(aside, Temp() / "LEFTOVER"));

    list.Click("その他").Click("フロッピー");
    desktop.Window("先生を呼んでください").Click("このまま残しておく");
    desktop.Window("先生を呼んでください").Click("保存する");
    desktop.Window("確認").WaitForText("さんのディスクへ保存しました。").Click("はい");
    desktop.Window("フロッピー").WaitForText("後の書きかけ");
    EXPECT_EQ(FindLeftovers(Temp()).size(), 1U);
}

TEST_F(ClientNotes, ATeacherCorrectsANoteThatStaysItsAuthorsAndCannotBeDeletedMeanwhile) {
    const Path note = school.NoteFolder(kit::kTeacher) / "NOTED00.NTD";
    kit::NoteBuilder("作文").Field(NoteField::Author, "山田花子").Text("めが出た").Save(note);
    OpenNotes(kit::kTeacher).Click("その他", "ctrl");
    kit::DesktopWindow copies = desktop.Window("ノートのコピー、消そう、名前を変えずに書こう");
    copies.Click("左のリスト/作文").Click("名前を変えずに書こう");
    kit::DesktopWindow editor = desktop.Window("rivorar");
    editor.WaitUntilActive().Type("abc");

    copies.Click("消そう");
    desktop.Window(kConfirm).Click("はい");
    desktop.Window("確認").WaitForText("削除できませんでした。").Click("OK");
    EXPECT_TRUE(IsFile(note));

    editor.Close();
    desktop.Window("確認（かくにん）").Click("はい");
    EXPECT_TRUE(ServerLogs("\"Update\",\"作文\""));
    EXPECT_EQ(ReadNoteHeader(note)->Author(), "山田花子");
}

// The shared folders may come after the client started, as a late mount, in another case than the settings spell
// them: a note of the pupil's list that is swapped for a link or a second name of a teacher's note is copied, and the
// copy given its new title, nowhere.
TEST_F(ClientNotes, ACopyOfANoteSwappedForALinkInAFolderThatCameLaterHoldsNothingOfItsTarget) {
    const Path secret = kit::NoteBuilder("ひみつ").Text("先生だけのノート").Save(school.Root() / "outside/NOTED09.NTD");
    const QString name = ToQt(school.Member(kit::kPupil).name);
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
        ASSERT_TRUE(RemoveTree(notes) && MakeFolders(notes));
        const Path swapped = kit::NoteBuilder("下書き").Text("めが出た").Save(notes / "NOTED00.NTD");
        const std::function<void()> come = school.SharedFoldersComeLater();
        kit::DesktopProgram client = Start("KRDESK");
        kit::DesktopWindow main = desktop.Window("クラリム");
        main.WaitForText("始めよう");
        come();
        main.Click("始めよう");
        desktop.Window("あなたの学年、組、番号は？")
            .Choose("学年、組", "３年１組")
            .Choose("番号", " 1番")
            .Click("次へ");
        desktop.Window(kConfirm).WaitForText(name + "さんですね？").Click("はい");
        main.WaitForText(name).Click("ノート");
        kit::DesktopWindow list = desktop.Window("ノート");
        list.Click("その他").Click("下書き");
        ASSERT_TRUE(RemoveFile(swapped));
        ASSERT_TRUE(symbolic ? MakeLink(swapped, secret).Ok()
                             : ::link(secret.Native().c_str(), swapped.Native().c_str()) == 0);
        list.Click("決めた");
        desktop.Window(kConfirm).WaitForText("のコピーをディスクに作ります。").Click("はい");
        desktop.Window("ヒント")
            .WaitForText("を読み込むことができません。")
            .Screenshot(symbolic ? "copy-late-link" : "copy-late-hard-link")
            .Click("はい");
        for (const FileInfo& note : ListFiles(notes)) {
            if (note.name != swapped.Leaf().Text()) {
                EXPECT_FALSE(ReadNoteHeader(note.path).ValueOr({}).Title().Contains("ひみつ")) << note.name;
            }
        }
        EXPECT_EQ(ListFiles(notes).size(), 1U) << "no copy";
        client.Signal(SIGTERM);
        client.WaitForExit();
    }
}

TEST_F(ClientNotes, ANoteIsMovedIntoANewFolderCopiedAndTheCopyThrownAway) {
    kit::NoteBuilder("あさがおのかんさつ").Text("めが出た").Save(notes / "NOTED00.NTD");
    kit::NoteBuilder("遠足の思い出").Save(notes / "NOTED01.NTD");
    kit::DesktopWindow list = OpenNotes();
    list.Screenshot("note-list").Click("その他").Screenshot("note-list-other").Click("ノートフォルダ");

    kit::DesktopWindow folders = desktop.Window("ノートフォルダ");
    folders.Click("ﾌｫﾙﾀﾞを作ろう");
    desktop.Window("フォルダを作ろう").Type("発表").WaitForText("発表").Screenshot("folder-name").Click("決めた");
    folders.DoubleClick("右のリスト/発表").Click("左のリスト/あさがおのかんさつ").Click(">>い動>>");
    folders.Click("右のリスト/あさがおのかんさつ").Screenshot("note-folders").Click("終わり");
    EXPECT_TRUE(IsFile(notes / "発表/NOTED00.NTD"));
    EXPECT_FALSE(Exists(notes / "NOTED00.NTD"));

    list.DoubleClick("発表").WaitForText("[発表]").Click("あさがおのかんさつ").Click("決めた");
    desktop.Window(kConfirm).WaitForText("のコピーをディスクに作ります。").Click("はい");
    list.WaitForText("あさがおのかんさつ(ｺﾋﾟｰ)").Click("すてよう").Click("あさがおのかんさつ(ｺﾋﾟｰ)").Press("Delete");
    desktop.Window(kConfirm).WaitForText("をすてます。").Click("はい");
    EXPECT_TRUE(ServerLogs("\"Delete\",\"あさがおのかんさつ(ｺﾋﾟｰ)\""));
    EXPECT_EQ(ListFiles(notes / "発表").size(), 1U);
}

TEST_F(ClientNotes, TheViewerOpensANoteAndClosesWithTheList) {
    kit::NoteBuilder("あさがお").Text("めが出た").Save(notes / "NOTED00.NTD");
    kit::DesktopWindow list = OpenNotes();
    list.DoubleClick("あさがお");
    kit::DesktopWindow viewer = desktop.Window("ノートを読もう*");
    viewer.WaitUntilActive();
    list.Click("終わり").WaitUntilClosed();
    viewer.WaitUntilClosed();
}

/// The programs that `id` has started and that have ended without being waited for.
std::vector<int> DefunctChildren(int id) {
    std::vector<int> defunct;
    for (const auto& task : std::filesystem::directory_iterator(Format("/proc/%d/task", id).Utf8())) {
        std::ifstream children(task.path() / "children");
        for (int child = 0; children >> child;) {
            std::ifstream status(Format("/proc/%d/stat", child).Utf8());
            std::string pid, name, state;
            if (status >> pid >> name >> state && state == "Z") {
                defunct.push_back(child);
            }
        }
    }
    return defunct;
}

TEST_F(ClientNotes, AViewerThatEndedLeavesNothingBehind) {
    kit::NoteBuilder("あさがお").Text("めが出た").Save(notes / "NOTED00.NTD");
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    const kit::DesktopProgram client = Start("KRDESK", {QString::number(kit::kPupil)});
    desktop.Window("クラリム").WaitForText(ToQt(school.Member(kit::kPupil).name)).Click("ノート");
    kit::DesktopWindow list = desktop.Window("ノート");
    for (int run = 0; run < 2; ++run) {
        list.DoubleClick("あさがお");
        desktop.Window("ノートを読もう*").WaitUntilActive().Click("終わり").WaitUntilClosed();
        list.WaitUntilActive();
    }
    EXPECT_TRUE(kit::WaitUntil([&] { return DefunctChildren(client.ProcessId()).empty(); }));
}

TEST_F(ClientNotes, AFloppyThatTookANoteServesAsNoteDisk) {
    kit::NoteBuilder("あさがお").Save(notes / "NOTED00.NTD");
    OpenNotes().Click("その他").Click("フロッピー");
    desktop.Window("フロッピー")
        .Click("左のリスト/あさがお")
        .Click(">>コピー>>")
        .Click("右のリスト/あさがお")
        .Screenshot("floppy")
        .Click("終わり");
    desktop.Window("ノート").Click("終わり");
    desktop.Window("クラリム").Click("終わり").WaitUntilClosed();

    school.SetPassword(kit::kPupil, "secret");
    ASSERT_TRUE(school.Client().RemoveSection("Login"));
    Start("KRDESK", {}, "pc2");
    desktop.Window("クラリム").Click("始めよう");
    // The disk names the pupil; the password, which the server checks, still vouches for them.
    desktop.Window(kConfirm)
        .WaitForText("３年１組１番")
        .Screenshot("confirm-user")
        .Enter("パスワード", "secret")
        .Click("はい");
    desktop.Window("クラリム").WaitForText("電子掲示板");
    EXPECT_TRUE(ReadSessionFile(Temp("pc2") / "LOGIN.DAT").noteFolder.SameAs(notes));
}

TEST_F(ClientNotes, ALeftoverGoesToItsAuthorWhoeverIsLoggedIn) {
    const samples::SchoolMember& author = school.Member(kit::kPupil);
    kit::NoteBuilder("のこったノート").Save(Temp() / "KNP1001.TMP");
    school.Put(Temp() / "KNP1002.TMP",
               Format("[Config]\r\nUserID=%06d\r\nUserName=%s\r\nClasID=30101\r\nClasName=３年１組\r\n", author.userId,
                      author.name));

    OpenNotes(kit::kClassmate).Click("その他", "ctrl");
    desktop.Window("先生を呼んでください")
        .WaitForText("ノートの題名：のこったノート")
        .Screenshot("leftover")
        .Click("保存する");
    desktop.Window("確認").WaitForText("作成者、" + ToQt(author.name) + "さん").Click("はい");
    desktop.Window("ノートのコピー、消そう");
    EXPECT_TRUE(IsFile(notes / "NOTED00.NTD"));
    EXPECT_FALSE(Exists(Temp() / "KNP1001.TMP"));
}

}  // namespace
}  // namespace kuralim
