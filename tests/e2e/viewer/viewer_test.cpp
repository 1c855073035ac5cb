#include <gmock/gmock.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <QFile>
#include <QImage>
#include <filesystem>
#include <thread>

#include "base/files.h"
#include "base/format.h"
#include "base/profile.h"
#include "desktop/window_link.h"
#include "kit/failing_memory.h"
#include "kit/gif_builder.h"
#include "kit/media.h"
#include "kit/note_builder.h"
#include "kit/places.h"
#include "kit/qt/print_server.h"
#include "kit/qt/sample_pictures.h"
#include "kit/qt/virtual_desktop.h"
#include "kit/qt/widgets.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"

namespace kuralim {
namespace {

using Kind = TextToken::Kind;

constexpr char kBox[] = "確認（かくにん）";

/// The middle of the first characters of a line of plain text.
QPoint Line(int index) {
    return {12, 16 * index + 8};
}

kit::NoteBuilder MorningGlories() {
    kit::NoteBuilder note("あさがおのかんさつ");
    note.Colours({.paper = {255, 255, 224}}).Music(kit::MakeMidi(), 1).Heading("あさがおのかんさつ日記");
    note.Text("５月１０日にたねをまきました。").Coloured(9, "ふたば").Text("が出たのは、");
    note.Token({Kind::BoldOn}).Text("一週間あと").Token({Kind::BoldOff}).Text("です。まい朝、水をやっています。");
    note.Token({Kind::ItalicOn}).Text("Morning glory").Token({Kind::ItalicOff}).Text(" ｱｻｶﾞｵ \\100\n");
    note.Picture(kit::ArtworkPng("mascot/happy", 150)).Video("AVI", kit::MakeAvi(), 200, 170, NoteObject::kSeekBar);
    note.Sound(kit::MakeWav()).Attachment("AVI", kit::MakeAvi()).Attachment("TXT", ToBytes("memo")).Text("\n");
    note.Heading("わかったこと", 2).Link(2, "つぎのページへ");
    for (const WritingMode mode : {WritingMode::Vertical, WritingMode::Manuscript}) {
        note.NewPage(mode)
            .Heading("あさがお", 2)
            .Text("「きょうは、むらさきの花が三つさいたよ。」と、先生に言いました。\n");
        note.Text("ノートに（スケッチ）をかいて～ABC 123…ちょっとうれしい。\n")
            .Picture(kit::ArtworkPng("common/star", 80));
        note.Sound(kit::MakeWav()).Coloured(4, "おわり");
    }
    return note;
}

class Viewer : public testing::Test {
protected:
    Viewer() {
        const Path opener = pc.home.Put("xdg-open", "#!/bin/sh\nprintf %s \"$1\" > \"$0.log\"\n");
        std::filesystem::permissions(opener.Native(), std::filesystem::perms::owner_all);
    }

    kit::DesktopProgram Start(const kit::NoteBuilder& note, QStringList switches = {}, const QString& printServer = {},
                              const QString& program = "KRBROWS", const QString& printSettings = {}) {
        kit::VirtualDesktop::Environment environment{
            {"KURALIM_HOME", ToQtPath(pc.home.Root())},
            {"TEMP", ToQtPath(pc.temp.Root())},
            {"PATH", ToQtPath(pc.home.Root()) + ":" + qEnvironmentVariable("PATH")},
            {"CUPS_SERVER", printServer}};
        if (!printSettings.isEmpty()) {
            environment["CUPS_SERVERROOT"] = printSettings;
        }
        return screen.Start(program, switches << ToQtPath(note.Save(notes / "発表/C0001000.NTD")), environment);
    }

    bool DesktopOpened(const Sjis& ending) {
        return kit::WaitUntil([&] { return ReadText(pc.home / "xdg-open.log").ValueOr({}).EndsWith(ending); });
    }

    const kit::TestPc pc;
    const kit::ScratchFolder notes;
    kit::VirtualDesktop screen;
};

TEST_F(Viewer, ANoteIsReadThroughWithMouseAndKeys) {
    kit::DesktopProgram program = Start(MorningGlories());
    kit::DesktopWindow window = screen.Window("ノートを読もう");
    window.WaitForText("[1ページ/3]").Screenshot("viewer-horizontal");
    EXPECT_EQ(Start(MorningGlories()).WaitForExit(), 0) << "a second viewer only raises the first";

    window.Click("だれが書いたの？");
    screen.Window("だれが書いたの？").WaitForText("3年 1組 5番").Screenshot("viewer-author").Click("はい");
    window.WaitUntilActive().Press("Right").WaitForText("[2ページ/3]").Screenshot("viewer-vertical").Click("ジャンプ");
    screen.Window("どのページにジャンプする？").Screenshot("viewer-thumbnails").Press("Right Return");
    window.WaitForText("[3ページ/3]").Screenshot("viewer-manuscript");

    const int windowed = window.Geometry("ページ").width();
    window.DoubleClick("あさがおのかんさつ");
    EXPECT_TRUE(kit::WaitUntil([&] { return window.Geometry("ページ").width() > 1200; }));
    window.Press("Left Left").WaitForText("[1ページ/3]").Screenshot("viewer-full-screen").Press("F11");
    EXPECT_TRUE(kit::WaitUntil([&] { return window.Geometry().width() < windowed + 40; }));

    window.Press("Return Return Return");
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_TRUE(ListFiles(pc.temp.Root(), "K*V*.*").empty());
}

// A classroom kiosk may run without a window manager, which would otherwise carry out the full screen.
TEST_F(Viewer, TheFullScreenCoversTheScreenWithOrWithoutAWindowManager) {
    using enum kit::VirtualDesktop::WindowManager;
    const QRect whole(0, 0, 1024, 768);
    for (const auto manager : {None, Openbox}) {
        SCOPED_TRACE(manager == None ? "without" : "with openbox");
        kit::VirtualDesktop desktop(whole.size(), manager);
        desktop.Start(
            "KRBROWS",
            {"-Z1", ToQtPath(kit::NoteBuilder("日記").Text("1").NewPage().Text("2").Save(notes / "C0001000.NTD"))},
            pc.home.Root(), pc.temp.Root());
        kit::DesktopWindow window = desktop.Window("ノートを読もう");
        const auto covers = [&] { return window.ScreenArea() == whole; };
        EXPECT_TRUE(kit::WaitUntil(covers)) << "at the start";
        window.WaitForText("[1ページ/2]").Screenshot(manager == None ? "viewer-full-bare" : "viewer-full-openbox");
        window.Press("F11");
        EXPECT_TRUE(kit::WaitUntil([&] { return window.ScreenArea().width() < whole.width(); }));
        window.DoubleClick("日記");
        EXPECT_TRUE(kit::WaitUntil(covers)) << "after a switch";
    }
}

// Without a window manager nothing but the viewer itself gives the keyboard back once a dialog closes.
TEST_F(Viewer, TheKeyboardComesBackAfterEachDialogWithOrWithoutAWindowManager) {
    using enum kit::VirtualDesktop::WindowManager;
    const Path file = kit::NoteBuilder("日記")
                          .Link("NOTE:NONE.*", "ない\n")
                          .NewPage()
                          .Text("2")
                          .NewPage()
                          .Text("3")
                          .Save(notes / "C0001000.NTD");
    const kit::PrintServer printer;
    int printed = 0;
    for (const auto manager : {None, Openbox}) {
        SCOPED_TRACE(manager == None ? "without" : "with openbox");
        kit::VirtualDesktop desktop({800, 600}, manager);
        desktop.Start("KRBROWS", {ToQtPath(file)},
                      {{"KURALIM_HOME", ToQtPath(pc.home.Root())},
                       {"TEMP", ToQtPath(pc.temp.Root())},
                       {"CUPS_SERVER", ToQtPath(printer.Socket())}});
        kit::DesktopWindow window = desktop.Window("ノートを読もう");
        window.WaitForText("[1ページ/3]").Click("だれが書いたの？");
        desktop.Window("だれが書いたの？").Click("はい").WaitUntilClosed();
        window.WaitUntilActive().Click("ジャンプ");
        desktop.Window("どのページにジャンプする？").WaitForText("3ページ").Press("Right Return").WaitUntilClosed();
        window.WaitForText("[2ページ/3]").WaitUntilActive().Press("Left").WaitForText("[1ページ/3]");
        // And after one of the viewer's own boxes.
        window.ClickAt("ページ", Line(0));
        desktop.Window(kBox).WaitForText("ジャンプできませんでした").Click("はい").WaitUntilClosed();
        window.WaitUntilActive().Press("Right").WaitForText("[2ページ/3]");
        // The print settings, once put away and once printed from.
        window.Click("印刷（いんさつ）しよう");
        desktop.Window("印刷（いんさつ）しよう").Click("やめる").WaitUntilClosed();
        window.WaitUntilActive().Press("Right").WaitForText("[3ページ/3]");
        window.Click("印刷（いんさつ）しよう");
        desktop.Window("印刷（いんさつ）しよう").Click("縦に1枚").Click("印刷する").WaitUntilClosed();
        ++printed;
        ASSERT_TRUE(kit::WaitUntil([&] { return printer.Sheets(printed, "viewer-focus-print").size() == 1; }));
        window.WaitUntilActive().Press("Left").WaitForText("[2ページ/3]");
        // A page picked by a double-click on its picture: the first Enter after it goes on.
        window.Click("ジャンプ");
        desktop.Window("どのページにジャンプする？").DoubleClick("ページ/1ページ").WaitUntilClosed();
        window.WaitForText("[1ページ/3]").WaitUntilActive().Press("Return").WaitForText("[2ページ/3]");
    }
}

// Saving a file of the note asks and tells in boxes of their own, and the keyboard comes back after each.
TEST_F(Viewer, TheKeyboardComesBackAfterSavingAFileWithOrWithoutAWindowManager) {
    using enum kit::VirtualDesktop::WindowManager;
    const Path file = kit::NoteBuilder("日記")
                          .Text("メモ\n")
                          .Attachment("TXT", ToBytes("memo"))
                          .NewPage()
                          .Text("2")
                          .Save(notes / "C0001000.NTD");
    pc.temp.Put("LOGIN.DAT", "[Config]\nUserID=0105\nClasID=30105\n");
    for (const auto manager : {None, Openbox}) {
        SCOPED_TRACE(manager == None ? "without" : "with openbox");
        const kit::ScratchFolder noteData;
        ASSERT_TRUE(MakeFolder(noteData / "U0105"));
        pc.home.Put("KRDESKCL.INI", Format("[Config]\nNoteDataPath=%s\n[Viewer]\nObjectSave=ON\n", noteData.Root()));
        kit::VirtualDesktop desktop({800, 600}, manager);
        desktop.Start("KRBROWS", {ToQtPath(file)}, pc.home.Root(), pc.temp.Root());
        kit::DesktopWindow window = desktop.Window("ノートを読もう");
        window.WaitForText("[1ページ/2]").ClickAt("ページ", {14, 30});
        desktop.Window(kBox).WaitForText("保存しますか？").Click("保存する");
        desktop.Window(kBox).WaitForText("保存しました").Click("はい").WaitUntilClosed();
        window.WaitUntilActive().Press("Right").WaitForText("[2ページ/2]");
        window.Press("Left").WaitForText("[1ページ/2]").ClickAt("ページ", {14, 30});
        desktop.Window(kBox).WaitForText("保存しますか？").Click("保存する");
        desktop.Window(kBox).WaitForText("上書きしますか").Click("いいえ").WaitUntilClosed();
        window.WaitUntilActive().Press("Right").WaitForText("[2ページ/2]");
    }
}

// The boxes that call the teacher, ask to read a page again, and the author's box with its address book button.
TEST_F(Viewer, TheKeyboardComesBackAfterTheViewersWarningsWithOrWithoutAWindowManager) {
    using enum kit::VirtualDesktop::WindowManager;
    const Bytes whole = kit::NoteBuilder("日記")
                            .Text("メモ\n")
                            .Attachment("TXT", ToBytes("memo"))
                            .NewPage()
                            .Text("2")
                            .NewPage()
                            .Encode();
    // A settings file that names no type to open: the attachment is refused.
    pc.home.Put("KRDESKCL.INI", "[Viewer]\n");
    QWidget board;
    board.setWindowTitle("電子掲示板");
    int added = 0;
    const desktop::WindowLink link(board, {}, [&](auto command) { added += command.id == 1020 ? 1 : 0; });
    for (const auto manager : {None, Openbox}) {
        SCOPED_TRACE(manager == None ? "without" : "with openbox");
        RemoveFolder(pc.temp / "SRT1000.TMP").Ignore();
        added = 0;
        const Path file = notes.Put("C0001000.NTD", Slice(whole, 0, whole.size() - 5));
        kit::VirtualDesktop desktop({800, 600}, manager);
        desktop.Start("KRBROWS", {"-B", "-A", "-R", ToQtPath(file)}, pc.home.Root(), pc.temp.Root());
        kit::DesktopWindow window = desktop.Window("掲示を見よう");
        window.WaitForText("[1ページ/3]").ClickAt("ページ", {14, 30});
        desktop.Window(kBox).WaitForText("表示しませんでした").Click("はい").WaitUntilClosed();
        window.WaitUntilActive().Press("Right").WaitForText("[2ページ/3]");

        // The last page is cut short: left once, then read again once the note is whole.
        window.Press("Right");
        desktop.Window(kBox).WaitForText("もう一度読んでみますか？").Click("やめる").WaitUntilClosed();
        window.WaitUntilActive().Press("Left").WaitForText("[1ページ/3]").Press("Right").WaitForText("[2ページ/3]");
        notes.Put("C0001000.NTD", whole);
        window.Press("Right");
        desktop.Window(kBox).WaitForText("もう一度読んでみますか？").Click("もう一度読む").WaitUntilClosed();
        window.WaitForText("[3ページ/3]").WaitUntilActive().Press("Left").WaitForText("[2ページ/3]");

        window.Click("だれが書いたの？");
        desktop.Window("だれが書いたの？").Click("自分のｱﾄﾞﾚｽ帳に加える").Click("はい").WaitUntilClosed();
        EXPECT_TRUE(kit::ProcessEventsUntil([&] { return added == 1; }));
        window.WaitUntilActive().Press("Right").WaitForText("[3ページ/3]");

        // The answer cannot be handed over.
        ASSERT_TRUE(MakeFolder(pc.temp / "SRT1000.TMP"));
        window.Click("へんじを書こう");
        desktop.Window(kBox).WaitForText("テンプファイルを作成できませんでした").Click("はい").WaitUntilClosed();
        window.WaitUntilActive().Press("Left").WaitForText("[2ページ/3]");
    }
}

// The pictures come in three rows only where the window is large enough for them.
TEST_F(Viewer, ThePagePicturesDialogStaysOnTheScreenInEverySize) {
    kit::NoteBuilder note("日記");
    note.Text("1");
    for (int page = 2; page <= 7; ++page) {
        note.NewPage().Text(Sjis::Number(page));
    }
    const Path file = note.Save(notes / "C0001000.NTD");
    const struct {
        QSize screen;
        const char* sizeMode;
        const char* name;
        int rows;
    } cases[] = {
        {{640, 480}, "0", "viewer-thumbnails-640", 2},
        {{640, 480}, "2", "viewer-thumbnails-640-full", 2},
        {{800, 600}, "1", "viewer-thumbnails-800", 3},
        {{1280, 1024}, "2", "viewer-thumbnails-1280-full", 3},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        pc.temp.Put("LOGIN.DAT", Sjis::FromUtf8(std::string("[Config]\r\nSizeMode=") + test.sizeMode + "\r\n"));
        kit::VirtualDesktop desktop(test.screen);
        desktop.Start("KRBROWS", {ToQtPath(file)}, pc.home.Root(), pc.temp.Root());
        kit::DesktopWindow window = desktop.Window("ノートを読もう");
        window.WaitForText("[1ページ/7]").Click("ジャンプ");
        kit::DesktopWindow dialog = desktop.Window("どのページにジャンプする？").WaitForText("7ページ");
        EXPECT_THAT(kit::OutOfSight(dialog, {"次へ", "やめる", "ページ"}, test.screen), testing::IsEmpty());
        // Rows of cells 140 pixels high.
        EXPECT_EQ(dialog.Geometry("ページ").height() / 140, test.rows);
        desktop.Screenshot(test.name);
        dialog.Press("Right Return").WaitUntilClosed();

        // After a jump the row of buttons holds the way back too.
        window.WaitForText("[2ページ/7]").Click("ジャンプ");
        kit::DesktopWindow again = desktop.Window("どのページにジャンプする？").WaitForText("7ページ");
        constexpr char kBack[] = "ｼﾞｬﾝﾌﾟ前のﾍﾟｰｼﾞへ";
        EXPECT_THAT(kit::OutOfSight(again, {kBack, "次へ", "やめる", "ページ"}, test.screen), testing::IsEmpty());
        desktop.Screenshot(QString(test.name) + "-back");
        again.Click(kBack).WaitUntilClosed();
        window.WaitForText("[1ページ/7]");
    }
}

// A busy window manager first puts a dialog in a frame of one pixel; the dialog must not be centred by that frame,
// which would leave its corner in the middle of the screen and the rest of it off the screen.
TEST_F(Viewer, ThePagePicturesDialogStandsInTheMiddleWhenItsFrameComesLate) {
    kit::NoteBuilder note("日記");
    note.Text("1").NewPage().Text("2");
    const Path file = note.Save(notes / "C0001000.NTD");
    pc.temp.Put("LOGIN.DAT", "[Config]\r\nSizeMode=2\r\n");
    const QSize whole(1280, 1024);
    kit::VirtualDesktop desktop(whole, kit::VirtualDesktop::WindowManager::LateFrame);
    desktop.Start("KRBROWS", {ToQtPath(file)}, pc.home.Root(), pc.temp.Root());
    kit::DesktopWindow window = desktop.Window("ノートを読もう");
    // Until then the window is out of reach of the mouse.
    ASSERT_TRUE(kit::WaitUntil([&] { return window.FrameArea() != window.ScreenArea(); }));
    // Framed anew each time it is shown.
    for (const char* shown : {"first", "again"}) {
        window.WaitForText("[1ページ/2]").Click("ジャンプ");
        kit::DesktopWindow dialog = desktop.Window("どのページにジャンプする？").WaitForText("2ページ");
        // This window manager frames the full-screen main window too, which then reaches above the screen by its
        // title bar. Shown again, the dialog gets its frame without a move or the focus.
        EXPECT_TRUE(kit::StandsInTheMiddle(dialog, window)) << shown;
        EXPECT_THAT(kit::OutOfSight(dialog, {"次へ", "やめる", "ページ"}, whole), testing::IsEmpty()) << shown;
        dialog.Press("Escape").WaitUntilClosed();
    }
}

TEST_F(Viewer, ShowsWhatTheEditorHasSaved) {
    pc.home.Put("KRDESKCL.INI", Format("[Config]\r\nNoteDataPath=%s\r\n", notes.Root()));
    pc.temp.Put("LOGIN.DAT", "[Config]\r\nUserID=000012\r\nUserName=山田 花子\r\nClasID=30105\r\n");
    const QString note = ToQtPath(MorningGlories().Save(notes / "NOTED01.NTD"));
    kit::DesktopProgram editor = screen.Start("KRWRITE", {"-N1", note}, pc.home.Root(), pc.temp.Root());
    screen.Window("rivorar")
        .WaitForText("あさがお")
        .WaitUntilActive()
        .Type("XYZ")
        .Screenshot("viewer-source")
        .Click("終わり");
    screen.Window(kBox).WaitForText("書くのを終わります").Click("はい");
    ASSERT_EQ(editor.WaitForExit(), 0);
    ASSERT_TRUE(ReadText(ToPath(note))->Raw().find("XYZ") != std::string::npos);

    screen.Start("KRBROWS", {note}, pc.home.Root(), pc.temp.Root());
    kit::DesktopWindow window = screen.Window("ノートを読もう");
    window.WaitForText("[1ページ/3]").Screenshot("viewer-edited");
    EXPECT_TRUE(window.IsEnabled("再生"));
    window.Click("次のページへ").WaitForText("[2ページ/3]").Screenshot("viewer-edited-vertical");
}

TEST_F(Viewer, LinksAreFollowedAndTheNoteIsAnswered) {
    QWidget board;
    board.setWindowTitle("電子掲示板");
    std::vector<int> commands;
    const desktop::WindowLink link(board, {}, [&](auto command) { commands.push_back(command.id); });
    kit::NoteBuilder("べつの情報").NewPage().Save(notes / "発表/C0002000.NTD");
    kit::NoteBuilder note("はじめの情報");
    note.Link(2, "つぎ").NewPage().Link("HTTP://localhost/あ", "ウェブ\n").Link("NOTE:C0002000.* -J1", "ノート");
    kit::DesktopProgram program = Start(note, {"-Z0", "-B", "-R"});

    kit::DesktopWindow window = screen.Window("掲示を見よう");
    window.WaitForText("[1ページ/2]").ClickAt("ページ", Line(0)).WaitForText("[2ページ/2]").ClickAt("ページ", Line(0));
    EXPECT_TRUE(DesktopOpened("http://localhost/%E3%81%82"));
    window.ClickAt("ページ", Line(1)).WaitForText("べつの情報").Screenshot("viewer-note-link");
    window.Press("ctrl+Left").WaitForText("はじめの情報").Screenshot("viewer-stepped-back").Click("へんじを書こう");

    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return commands.size() == 2; }));
    EXPECT_EQ(commands, (std::vector{1014, 1017}));
    EXPECT_EQ(program.WaitForExit(), 0);
    const Profile handOver(pc.temp / "SRT1000.TMP");
    EXPECT_TRUE(IsSameFile(handOver.Get("Re", "File"), notes / "発表/C0001000.NTD"));
    EXPECT_EQ(handOver.GetInt("Re", "Page"), 2);
    EXPECT_GT(handOver.GetInt("Re", "Seek"), 256);
}

TEST_F(Viewer, AnAddressWrittenInTheTextOpensWithTheJapaneseBehindIt) {
    pc.home.Put("KRDESKCL.INI", "[Viewer]\nAutoURLJump=ON\n");
    Start(kit::NoteBuilder().Text("ホームページ：\nhttp://localhost/あさがお を見てね。\n"));

    kit::DesktopWindow window = screen.Window("ノートを読もう");
    window.WaitForText("[1ページ/1]").Screenshot("viewer-address-link").ClickAt("ページ", {150, 24});
    EXPECT_TRUE(DesktopOpened("http://localhost/%E3%81%82%E3%81%95%E3%81%8C%E3%81%8A"));
}

TEST_F(Viewer, OnlyHarmlessAttachmentsAndLinksOpen) {
    pc.home.Put("KRDESKCL.INI", "[Viewer]\nExecuteList=TXT\n");
    kit::NoteBuilder().Save(notes / "SECRET.NTD");
    kit::NoteBuilder note;
    note.Link("NOTE:..\\SECRET.*", "ひみつ\n").Attachment("TXT", ToBytes("#!/bin/sh\n"));
    Start(note.Attachment("TXT", ToBytes("memo")));

    kit::DesktopWindow window = screen.Window("ノートを読もう");
    window.WaitForText("[1ページ/1]").ClickAt("ページ", Line(0));
    screen.Window(kBox).WaitForText("ジャンプできませんでした").Screenshot("viewer-folder-refused").Click("はい");
    window.ClickAt("ページ", {14, 30});
    screen.Window(kBox).WaitForText("表示しませんでした").Screenshot("viewer-refusal").Click("はい");
    window.ClickAt("ページ", {42, 30});
    EXPECT_TRUE(DesktopOpened("KVW0102.TXT"));
}

// A damaged start page is reported before the viewer's event loop runs; the client may close the viewer meanwhile, or
// end it, and it must not stay behind without a window, holding the place of the next one.
// A teacher who opens a note from the shared folders, to read or to write it, must never see what a pupil's link or
// second name there leads to.
TEST_F(Viewer, ANoteOnTheSharedFoldersThatLeadsElsewhereIsNotOpened) {
    // The settings reach the folder by another name than the note's.
    ASSERT_TRUE(MakeLink(pc.home / "notes", notes.Root()));
    pc.home.Put("KRDESKCL.INI", Format("[Config]\r\nNoteDataPath=%s//./notes/\r\n", pc.home.Root()));
    const kit::ScratchFolder teachers;
    const Path secret = kit::NoteBuilder("ひみつ").Text("先生だけのノート").Save(teachers / "NOTED01.NTD");
    const Path placed = notes / "U000012/NOTE/NOTED01.NTD";
    ASSERT_TRUE(MakeFolders(placed.Parent()));
    struct Program {
        QString name;
        QStringList switches;
        QString refusal;
        QString window;
    };
    const Program programs[] = {{"KRBROWS", {}, "ノートを開くことができません", "ノートを読もう"},
                                {"KRWRITE", {"-N1"}, "ノートデータを開くことができませんでした", {}}};
    const Bytes before = *ReadFile(secret);
    // The editor's session, as the client leaves it at a login.
    pc.temp.Put("LOGIN.DAT", "[Config]\r\nUserID=000012\r\nUserName=山田 花子\r\nClasID=30105\r\n");
    for (const Program& each : programs) {
        for (const bool symbolic : {true, false}) {
            SCOPED_TRACE(each.name.toStdString() + (symbolic ? ", symbolic link" : ", hard link"));
            RemoveFile(placed).Ignore();
            ASSERT_TRUE(symbolic ? MakeLink(placed, secret).Ok()
                                 : ::link(secret.Native().c_str(), placed.Native().c_str()) == 0);
            kit::DesktopProgram program =
                screen.Start(each.name, each.switches + QStringList{ToQtPath(placed)}, pc.home.Root(), pc.temp.Root());
            screen.Window(kBox).WaitForText(each.refusal).Click("はい");
            program.Signal(SIGTERM);
            program.WaitForExit();
            EXPECT_TRUE(each.window.isEmpty() || !screen.HasWindow(each.window));
        }
    }
    EXPECT_EQ(*ReadFile(secret), before) << "nothing wrote over what the link led to";
}

// A shared folder may come after the viewer started, as a late mount, and in another case than the settings spell it:
// a note that a pupil links there to a teacher's note is refused all the same. The viewer reads the folder through a
// link, so that the jump from its first note lands in the folder that came.
TEST_F(Viewer, ANoteLinkedElsewhereInASharedFolderThatCameLaterIsNotShown) {
    const kit::ScratchFolder disk;
    const kit::ScratchFolder teachers;
    const Path secret = kit::NoteBuilder("ひみつ").Text("先生だけのノート").Save(teachers / "NOTED01.NTD");
    pc.home.Put("KRDESKCL.INI", Format("[Config]\r\nNoteDataPath=%s/NOTES\r\n", disk.Root()));
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
        RemoveTree(disk / "notes").Ignore();
        ASSERT_TRUE(MakeFolders(disk / "staging/U000012"));
        RemoveFile(disk / "reached").Ignore();
        ASSERT_TRUE(MakeLink(disk / "reached", disk / "staging"));
        kit::NoteBuilder().Link("NOTE:NOTED01.*", "ひみつ\n").Save(disk / "staging/U000012/C0001000.NTD");
        kit::DesktopProgram program =
            screen.Start("KRBROWS", {ToQtPath(disk / "reached/U000012/C0001000.NTD")}, pc.home.Root(), pc.temp.Root());
        kit::DesktopWindow window = screen.Window("ノートを読もう");
        window.WaitForText("[1ページ/1]");
        // The folder comes as "notes" for the setting's "NOTES", and the viewer's way now leads into it.
        ASSERT_EQ(::rename((disk / "staging").Native().c_str(), (disk / "notes").Native().c_str()), 0);
        ASSERT_TRUE(RemoveFile(disk / "reached") && MakeLink(disk / "reached", disk / "notes"));
        const Path placed = disk / "notes/U000012/NOTED01.NTD";
        ASSERT_TRUE(symbolic ? MakeLink(placed, secret).Ok()
                             : ::link(secret.Native().c_str(), placed.Native().c_str()) == 0);
        window.ClickAt("ページ", Line(0));
        screen.Window(kBox).WaitForText("できません").Click("はい");
        EXPECT_FALSE(window.Text().contains("先生だけのノート"));
        program.Signal(SIGTERM);
        program.WaitForExit();
    }
}

TEST_F(Viewer, EndsWhenClosedWhileTheStartPageIsReported) {
    const Bytes whole = kit::NoteBuilder().Picture(kit::SolidPng(200, 200, Qt::red)).NewPage().Encode();
    const Path cut = notes.Put("CUT.NTD", Slice(whole, 0, whole.size() / 2));
    const kit::VirtualDesktop::Environment environment{{"KURALIM_HOME", ToQtPath(pc.home.Root())},
                                                       {"TEMP", ToQtPath(pc.temp.Root())}};
    for (const bool bySignal : {false, true}) {
        kit::DesktopProgram program = screen.Start("KRBROWS", {ToQtPath(cut)}, environment);
        screen.Window(kBox).WaitForText("終わりまでノートを読み込めませんでした");
        if (bySignal) {
            program.Signal(SIGTERM);
        } else {
            const std::optional<desktop::RemoteWindow> viewer = desktop::FindWindowByClass("KuralimViewMain");
            ASSERT_TRUE(viewer && viewer->RequestClose());
        }
        EXPECT_EQ(program.WaitForExit(), 0) << (bySignal ? "ended" : "closed");
    }
}

TEST_F(Viewer, TenPagesArePrintedEightToASheetAndAPageIsCopied) {
    const kit::PrintServer printer;
    kit::NoteBuilder note("かんさつ日記");
    for (int day = 1; day <= 10; ++day) {
        note.Heading(Format("%d日目", day)).Picture(kit::ArtworkPng("common/star", 20 * day));
        if (day < 10) {
            note.NewPage();
        }
    }
    kit::DesktopProgram program = Start(note, {}, ToQtPath(printer.Socket()));
    kit::DesktopWindow window = screen.Window("ノートを読もう");
    window.WaitForText("[1ページ/10]").Click("印刷（いんさつ）しよう");
    kit::DesktopWindow settings = screen.Window("印刷（いんさつ）しよう");
    settings.Click("すべて").Click("縦に8枚").Screenshot("viewer-print-settings").Click("印刷する");
    ASSERT_TRUE(kit::WaitUntil([&] { return printer.Sheets(1, "viewer-print").size() == 2; }));
    const QStringList sheets = printer.Sheets(1, "viewer-print");
    // The pages are pictures; their captions are text.
    EXPECT_TRUE(sheets[0].contains("かんさつ日記") && sheets[0].contains("1ページ") && sheets[0].contains("8ページ"));
    EXPECT_TRUE(sheets[1].contains("9ページ") && sheets[1].contains("10ページ") && !sheets[1].contains("8ページ"));

    const Path copy = pc.temp / "copy.png";
    const Path text = pc.temp / "copy.txt";
    window.Click("クリップボードにコピー");
    EXPECT_FALSE(window.IsEnabled("クリップボードにコピー")) << "one copy a page";
    screen
        .Start("/bin/sh",
               {"-c", ToQtPath(Format("xclip -selection clipboard -o -t image/png > '%s'; "
                                      "xclip -selection clipboard -o -t UTF8_STRING > '%s'",
                                      copy, text))},
               {})
        .WaitForExit();
    const QImage copied(ToQtPath(copy));
    EXPECT_EQ(copied.size(), QSize(618, 395));
    QFile copiedText(ToQtPath(text));
    EXPECT_TRUE(copiedText.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(copiedText.readAll()), "1日目\n");
    if (const QString shots = qEnvironmentVariable("KURALIM_SHOTS"); !shots.isEmpty()) {
        copied.save(shots + "/viewer-copied.png");
    }
    window.Click("終わり");
    EXPECT_EQ(program.WaitForExit(), 0);
}

TEST_F(Viewer, PrintsInColourWhereverTheQueueCan) {
    using Queue = kit::PrintServer::Queue;
    for (const auto& [queue, colour] : {std::pair(Queue::WithoutDriver, true),
                                        {Queue::Colour, true},
                                        {Queue::Grey, false},
                                        {Queue::SampleColour, true},
                                        {Queue::SampleGrey, false}}) {
        const kit::PrintServer printer(queue);
        kit::NoteBuilder note("いろいろ");
        note.Coloured(9, "あか").Picture(kit::ArtworkPng("common/star", 120));
        kit::DesktopProgram program = Start(note, {}, ToQtPath(printer.Socket()));
        kit::DesktopWindow window = screen.Window("ノートを読もう");
        window.WaitForText("[1ページ/1]").Click("印刷（いんさつ）しよう");
        screen.Window("印刷（いんさつ）しよう").Click("縦に1枚").Click("印刷する");
        const QString shots = QString("viewer-queue%1-").arg(static_cast<int>(queue));
        ASSERT_TRUE(kit::WaitUntil([&] { return printer.Sheets(1, shots).size() == 1; }));
        EXPECT_EQ(printer.HasColour(1), colour) << static_cast<int>(queue);
        window.Click("終わり");
        EXPECT_EQ(program.WaitForExit(), 0);
    }
}

TEST_F(Viewer, APrinterPickedInItsSetupPrintsTheColoursItsQueueCan) {
    using Queue = kit::PrintServer::Queue;
    const kit::PrintServer printer({Queue::Grey, Queue::Colour, Queue::WithoutDriver});
    kit::NoteBuilder note("いろいろ");
    note.Coloured(9, "あか").Picture(kit::ArtworkPng("common/star", 120));
    kit::DesktopProgram program = Start(note, {}, ToQtPath(printer.Socket()));
    kit::DesktopWindow window = screen.Window("ノートを読もう");
    window.WaitForText("[1ページ/1]");
    // Each print starts on the default printer and answers the setup once or more in turn.
    const struct {
        std::vector<std::pair<Queue, const char*>> setups;
        Queue printsOn;
    } prints[] = {
        {{{Queue::Colour, "決めた"}}, Queue::Colour},
        {{{Queue::Colour, "決めた"}, {Queue::Grey, "決めた"}}, Queue::Grey},
        {{{Queue::WithoutDriver, "決めた"}, {Queue::Grey, "やめる"}}, Queue::WithoutDriver},
    };
    for (int job = 1; job <= std::ssize(prints); ++job) {
        const auto& [setups, printsOn] = prints[job - 1];
        window.Click("印刷（いんさつ）しよう");
        kit::DesktopWindow settings = screen.Window("印刷（いんさつ）しよう");
        for (const auto& [queue, answer] : setups) {
            settings.Click("ﾌﾟﾘﾝﾀの設定");
            screen.Window("ﾌﾟﾘﾝﾀの設定").Choose("名前*", kit::PrintServer::NameOf(queue)).Click(answer);
        }
        settings.WaitForText(kit::PrintServer::NameOf(printsOn)).Click("縦に1枚").Click("印刷する");
        ASSERT_TRUE(kit::WaitUntil([&] { return printer.Sheets(job, "viewer-setup-job").size() == 1; }));
        EXPECT_EQ(printer.PrinterOf(job).toStdString(), kit::PrintServer::NameOf(printsOn).toStdString());
        EXPECT_EQ(printer.HasColour(job), printsOn != Queue::Grey) << job;
    }
    window.Click("終わり");
    EXPECT_EQ(program.WaitForExit(), 0);
}

// Qt's setup shows the queue's make and model beside 「タイプ:」, at each wording; each queue here names another.
TEST_F(Viewer, ThePrinterSetupShowsTheTypeOfEachQueuePickedAtEachWording) {
    using Queue = kit::PrintServer::Queue;
    const kit::PrintServer printer({Queue::Colour, Queue::WithoutDriver, Queue::Grey, Queue::Class});
    const struct {
        int school;
        const char* classId;
        const char* print;
        const char* end;
    } wordings[] = {{1, "10105", "いんさつしよう", "おわり"}, {2, "30105", "印刷しよう", "終了"}};
    for (const auto& wording : wordings) {
        SCOPED_TRACE(wording.print);
        const kit::ScratchFolder noteData;
        pc.home.Put("KRDESKCL.INI", Format("[System]\nSchool=%d\n[Config]\nMenuDispChange=ON\nNoteDataPath=%s\n",
                                           wording.school, noteData.Root()));
        pc.temp.Put("LOGIN.DAT", Format("[Config]\nUserID=0105\nClasID=%s\n", Sjis::FromUtf8(wording.classId)));
        kit::DesktopProgram program = Start(kit::NoteBuilder("いろいろ"), {}, ToQtPath(printer.Socket()));
        kit::DesktopWindow window = screen.Window("ノートを読もう");
        window.WaitForText("[1ページ/1]").Click(wording.print);
        kit::DesktopWindow settings = screen.Window(wording.print);
        settings.Click("ﾌﾟﾘﾝﾀの設定");
        kit::DesktopWindow setup = screen.Window("ﾌﾟﾘﾝﾀの設定");
        kit::ExpectTheTypeToFollow(
            setup, Queue::Colour,
            {Queue::WithoutDriver, Queue::Grey, Queue::Class, Queue::Colour, Queue::WithoutDriver});
        setup.Click("やめる").WaitUntilClosed();
        settings.Click("やめる").WaitUntilClosed();
        window.Click(wording.end);
        EXPECT_EQ(program.WaitForExit(), 0);
    }
}

TEST_F(Viewer, SaysSoWhenThePrinterRefusesOrIsGoneAndPrintsOnAnother) {
    using Queue = kit::PrintServer::Queue;
    kit::PrintServer printer({Queue::Refusing, Queue::WithoutDriver});
    kit::NoteBuilder note("いろいろ");
    kit::DesktopProgram program = Start(note.Coloured(9, "あか"), {}, ToQtPath(printer.Socket()));
    kit::DesktopWindow window = screen.Window("ノートを読もう");
    const auto print = [&](const QString& queue, const std::function<void()>& meanwhile) {
        window.WaitUntilActive().Click("印刷（いんさつ）しよう");
        kit::DesktopWindow settings = screen.Window("印刷（いんさつ）しよう");
        settings.WaitForText(queue);
        meanwhile();
        settings.Click("印刷する");
    };
    window.WaitForText("[1ページ/1]");
    // A refused document is one whose job could not begin; the printer itself could print it.
    print(kit::PrintServer::NameOf(Queue::Refusing), [] {});
    screen.Window("確認")
        .WaitForText("印刷ｼﾞｮﾌﾞを開始できませんでした。")
        .Screenshot("viewer-print-refused")
        .Click("OK");
    // The default queue is deleted while the settings are open; the next print goes to the new default.
    print(kit::PrintServer::NameOf(Queue::Refusing), [&] { printer.Remove(Queue::Refusing); });
    screen.Window("確認").WaitForText("印刷ｼﾞｮﾌﾞを開始できませんでした。").Click("OK");
    print(kit::PrintServer::NameOf(Queue::WithoutDriver), [] {});
    // The refused job got no number.
    ASSERT_TRUE(kit::WaitUntil([&] { return printer.Sheets(1, "viewer-after-loss").size() == 1; }));
    EXPECT_EQ(printer.PrinterOf(1).toStdString(), kit::PrintServer::NameOf(Queue::WithoutDriver).toStdString());
    // The print server fails while the settings are open.
    print(kit::PrintServer::NameOf(Queue::WithoutDriver), [&] { printer.Stop(); });
    screen.Window("確認").WaitForText("印刷ｼﾞｮﾌﾞを開始できませんでした。").Click("OK");
    window.WaitUntilActive().Click("終わり");
    EXPECT_EQ(program.WaitForExit(), 0);
}

/// 99 pages, each with a picture: long enough to print that a test can act while it prints.
kit::NoteBuilder LongNote() {
    kit::NoteBuilder note("ながいノート");
    for (int day = 1; day <= 99; ++day) {
        if (day > 1) {
            note.NewPage();
        }
        note.Heading(Format("%d日目", day)).Picture(kit::ArtworkPng("mascot/happy", 300));
    }
    return note;
}

TEST_F(Viewer, ALongJobStopsBetweenTwoSheets) {
    const kit::PrintServer printer;
    kit::DesktopProgram program = Start(LongNote(), {}, ToQtPath(printer.Socket()));
    kit::DesktopWindow window = screen.Window("ノートを読もう");
    window.WaitForText("[1ページ/99]").Click("印刷（いんさつ）しよう");
    kit::DesktopWindow settings = screen.Window("印刷（いんさつ）しよう");
    settings.Click("ﾌﾟﾘﾝﾀの設定");
    screen.Window("ﾌﾟﾘﾝﾀの設定").Screenshot("viewer-printer-setup").Click("決めた");
    settings.Click("すべて").Click("縦に1枚").Click("印刷する");
    // Clicks are taken between two sheets, but finding the button through the accessibility bus would take longer.
    screen.Window("印刷中・・・").Screenshot("viewer-printing").Press("Escape");
    window.WaitUntilActive();
    EXPECT_TRUE(printer.Sheets(1).isEmpty()) << "nothing of a stopped job is printed";
    window.Click("終わり");
    EXPECT_EQ(program.WaitForExit(), 0);
}

TEST_F(Viewer, EndedWhileItPrintsItSendsNothingOfTheJob) {
    const kit::PrintServer printer;
    kit::DesktopProgram program = Start(LongNote(), {}, ToQtPath(printer.Socket()));
    kit::DesktopWindow window = screen.Window("ノートを読もう");
    window.WaitForText("[1ページ/99]").Click("印刷（いんさつ）しよう");
    screen.Window("印刷（いんさつ）しよう").Click("すべて").Click("縦に1枚").Click("印刷する");
    screen.Window("印刷中・・・");
    window.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_TRUE(printer.Sheets(1).isEmpty());
}

TEST_F(Viewer, WithoutADefaultPrinterSaysSoAndEnds) {
    // No print server at all, and one whose printers are none of them the default.
    const kit::PrintServer printers({kit::PrintServer::Queue::Colour, kit::PrintServer::Queue::Grey},
                                    kit::PrintServer::Default::None);
    for (const Path& server : {pc.temp / "no-printer", printers.Socket()}) {
        kit::DesktopProgram program = Start(kit::NoteBuilder("ひとりの情報"), {}, ToQtPath(server));
        kit::DesktopWindow window = screen.Window("ノートを読もう");
        window.WaitForText("[1ページ/1]").Click("印刷（いんさつ）しよう");
        screen.Window("確認").WaitForText("ﾌﾟﾘﾝﾀを接続してください").Screenshot("viewer-no-printer").Press("Return");
        EXPECT_EQ(program.WaitForExit(), 0) << server;
    }
    EXPECT_TRUE(printers.Sheets(1).isEmpty());
}

// With little more address space than it takes, the printing module cannot be mapped, CUPS finds no printer and no
// thread of the viewer's can start: each is told as a lack of memory, and the viewer goes on.
TEST_F(Viewer, ALackOfMemoryAsPrintingBeginsIsToldAsSuchAndNothingIsSent) {
    if (!kit::ShortAddressSpace::kWorks) {
        GTEST_SKIP() << "a sanitizer cannot run short of address space";
    }
    const kit::PrintServer printer;
    kit::DesktopProgram program = Start(kit::NoteBuilder("いろいろ"), {}, ToQtPath(printer.Socket()));
    kit::DesktopWindow window = screen.Window("ノートを読もう");
    window.WaitForText("[1ページ/1]");
    for (const std::size_t room : {1 << 20, 4 << 20, 16 << 20}) {
        SCOPED_TRACE(room);
        const kit::ShortAddressSpace shortOfMemory(room, program.ProcessId());
        window.Click("印刷（いんさつ）しよう");
        kit::DesktopWindow box = screen.Window("確認").WaitForText("印刷ｼﾞｮﾌﾞを開始できませんでした。");
        if (room == 1 << 20) {
            box.Screenshot("viewer-print-no-memory");
        }
        box.Press("Return");
        window.WaitUntilActive();
    }
    EXPECT_TRUE(printer.PrinterOf(1).isEmpty()) << "a job was sent";
    // With the memory back, the viewer prints.
    window.Click("印刷（いんさつ）しよう");
    screen.Window("印刷（いんさつ）しよう").Click("縦に1枚").Click("印刷する").WaitUntilClosed();
    EXPECT_TRUE(kit::WaitUntil([&] { return printer.Sheets(1).size() == 1; }));
    window.Click("終わり");
    EXPECT_EQ(program.WaitForExit(), 0);
}

// How long the box takes goes to the benchmarks, not here.
TEST_F(Viewer, SaysThatAPrintServerThatHangsDoesNotAnswer) {
    kit::PrintServer printer;
    kit::DesktopProgram program = Start(kit::NoteBuilder("いろいろ"), {}, ToQtPath(printer.Socket()));
    kit::DesktopWindow window = screen.Window("ノートを読もう");
    window.WaitForText("[1ページ/1]");
    printer.Freeze();
    window.Click("印刷（いんさつ）しよう");
    screen.Window("確認")
        .WaitForText("ﾌﾟﾘﾝﾀから応答がありません。")
        .Screenshot("viewer-printer-silent")
        .Press("Return");
    window.WaitUntilActive().Click("終わり");
    EXPECT_EQ(program.WaitForExit(), 0);
}

TEST_F(Viewer, SaysSoWhenThePrintServerStopsAnsweringAsAJobBeginsOrIsSent) {
    kit::PrintServer printer;
    kit::DesktopProgram program = Start(LongNote(), {}, ToQtPath(printer.Socket()));
    kit::DesktopWindow window = screen.Window("ノートを読もう");
    // The server answered as the settings opened, and is silent as the job begins.
    window.WaitForText("[1ページ/99]").Click("印刷（いんさつ）しよう");
    kit::DesktopWindow settings = screen.Window("印刷（いんさつ）しよう");
    settings.WaitForText(kit::PrintServer::NameOf(kit::PrintServer::Queue::WithoutDriver));
    printer.Freeze();
    settings.Click("印刷する");
    screen.Window("確認").WaitForText("ﾌﾟﾘﾝﾀから応答がありません。").Press("Return");
    printer.GoOn();

    window.WaitUntilActive().Click("印刷（いんさつ）しよう");
    screen.Window("印刷（いんさつ）しよう").Click("すべて").Click("縦に1枚").Click("印刷する");
    screen.Window("印刷中・・・").WaitForText("ながいノート");
    // The server answered as the job began, and is silent as it is sent.
    printer.Freeze();
    screen.Window("確認").WaitForText("ﾌﾟﾘﾝﾀから応答がありません。").Press("Return");
    printer.GoOn();
    window.WaitUntilActive().Click("終わり");
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_TRUE(printer.Sheets(1).isEmpty());
}

TEST_F(Viewer, PrintsOnThePaperOfTheQueueAndBelowB5WithoutInformation) {
    using Queue = kit::PrintServer::Queue;
    const struct {
        Queue queue;
        QSize paper;
        bool information;
        /// Of the instance "kyou", when there is one.
        const char* instanceOptions;
        kit::PrintServer::Line line = kit::PrintServer::Line::Default;
    } cases[] = {{Queue::OnLetter, {612, 792}, true, nullptr},
                 {Queue::OnA5, {420, 595}, false, nullptr},
                 // An A4 queue's instance that prints on A5.
                 {Queue::Colour, {420, 595}, false, "media=A5"},
                 {Queue::OnLetter, {420, 595}, false, "media=iso_a5_148x210mm"},
                 {Queue::Colour, {595, 842}, true, "copies=2"},
                 // Sizes that the queue cannot take, such as none at all, give way to its own.
                 {Queue::Colour, {595, 842}, true, "media=custom_0x0mm"},
                 {Queue::Colour, {595, 842}, true, "media=custom_99999999x99999999mm"},
                 // Saved with options of its own only: the queue, the server's default, prints as it is, as with lp.
                 {Queue::Colour, {595, 842}, true, "media=A5", kit::PrintServer::Line::Dest}};
    for (const auto& [queue, paper, information, instanceOptions, line] : cases) {
        SCOPED_TRACE(instanceOptions != nullptr ? instanceOptions : "");
        const kit::PrintServer printer(queue);
        if (instanceOptions != nullptr) {
            printer.SaveInstance(queue, "kyou", instanceOptions, line);
        }
        kit::DesktopProgram program = Start(kit::NoteBuilder("いろいろ").Text("あか"), {}, ToQtPath(printer.Socket()),
                                            "KRBROWS", ToQtPath(printer.ClientSettings()));
        kit::DesktopWindow window = screen.Window("ノートを読もう");
        window.WaitForText("[1ページ/1]").Click("印刷（いんさつ）しよう");
        if (line == kit::PrintServer::Line::Dest) {
            screen.Window("印刷（いんさつ）しよう").Screenshot("viewer-print-settings-instance-only-saved");
        }
        screen.Window("印刷（いんさつ）しよう").Click("縦に1枚").Click("印刷する");
        if (!information) {
            screen.Window("確認*").WaitForText("Ｂ５より小さい").Click("はい");
        }
        const QString shots = "viewer-paper-" + kit::PrintServer::NameOf(queue) + "-";
        QStringList sheets;
        ASSERT_TRUE(kit::WaitUntil([&] { return (sheets = printer.Sheets(1, shots)).size() == 1; }));
        EXPECT_EQ(printer.PaperOf(1), paper);
        EXPECT_EQ(sheets[0].contains("いろいろ"), information) << sheets[0].toStdString();
        EXPECT_EQ(sheets[0].contains("1ページ"), information);
        window.WaitUntilActive().Click("終わり");
        EXPECT_EQ(program.WaitForExit(), 0);
    }
}

TEST_F(Viewer, WithoutItsOwnPrintingModuleTheViewerSaysSoAndGoesOn) {
    // A viewer copied without the module that prints, and then with one of another build beside it.
    const kit::ScratchFolder programs;
    const Path viewer = programs / "KRBROWS";
    std::filesystem::copy_file(kit::BuiltProgram("KRBROWS").Native(), viewer.Native());
    kit::DesktopProgram program = Start(kit::NoteBuilder("ひとりの情報"), {}, {}, ToQtPath(viewer));
    kit::DesktopWindow window = screen.Window("ノートを読もう");
    window.WaitForText("[1ページ/1]").Click("印刷（いんさつ）しよう");
    screen.Window("PrinterError").WaitForText("印刷の部品が見つからない").Screenshot("viewer-no-print-module");
    screen.Window("PrinterError").Press("Return");

    std::filesystem::copy_file((kit::BuildFolder() / "tests/libviewer_old_print.so").Native(),
                               (programs / "libkrbrows_print.so").Native());
    window.WaitUntilActive().Click("印刷（いんさつ）しよう");
    screen.Window("PrinterError").WaitForText("印刷の部品が見つからない").Press("Return");
    window.WaitUntilActive().Click("終わり");
    EXPECT_EQ(program.WaitForExit(), 0);
}

TEST_F(Viewer, PicturesMoveAndMusicAndVideoPlay) {
    const std::vector<std::uint32_t> colours{0xFF0000, 0x0000FF};
    const Bytes blinking = kit::BuildGif(60, 60, colours,
                                         {{.width = 60, .height = 60, .indices = {0}, .delay = 20},
                                          {.width = 60, .height = 60, .indices = {1}, .delay = 20}});
    kit::NoteBuilder note("おとと絵");
    // Once, then on to the next page.
    note.Music(kit::MakeWav(std::chrono::milliseconds(1500)), 0x81).Heading("うごく絵").Picture(blinking);
    note.NewPage().Text("ビデオ\n").Attachment("AVI", kit::MakeAvi(40, 160, 120));
    Start(note);

    kit::DesktopWindow window = screen.Window("ノートを読もう");
    window.WaitForText("[1ページ/2]").Screenshot("viewer-animation-1");
    const auto count = [](const QImage& image, QRgb colour) {
        int found = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                found += image.pixel(x, y) == colour ? 1 : 0;
            }
        }
        return found;
    };
    const QImage first = window.Grab("ページ");
    QImage second;
    ASSERT_TRUE(kit::WaitUntil([&] {
        second = window.Grab("ページ");
        return second != first;
    }));
    window.Screenshot("viewer-animation-2");
    // The picture has turned from one of its frames to the other, and nothing else has changed colour.
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const auto [before, after] = count(first, red) > 0 ? std::pair(red, blue) : std::pair(blue, red);
    EXPECT_GT(count(first, before), 0);
    EXPECT_EQ(count(first, after), 0);
    EXPECT_EQ(count(second, after), count(first, before));
    EXPECT_EQ(count(second, before), 0);
    window.WaitForText("[2ページ/2]");
    window.ClickAt("ページ", {14, 30});
    screen.Window("KVW*").Screenshot("viewer-video");
}

struct WordingCase {
    int school;
    const char* classId;
    const char* caption;
    const char* authorButton;
    const char* badPage;
    const char* endButton;
};

// With MenuDispChange the boxes and their texts follow the reader's grade, and every box shows at each.
TEST_F(Viewer, EveryBoxSpeaksTheReadersWording) {
    const WordingCase cases[] = {
        {1, "10105", kBox, "だれがかいたの？", "もう一度ページを入れてください", "おわり"},
        {1, "30105", "確認", "だれが書いたの？", "そのページへはジャンプできません", "終わり"},
        {2, "30105", "確認", "だれが書いたの？", "指定したページへはジャンプできません", "終了"},
    };
    const Bytes picture = kit::ArtworkPng("mascot/happy", 150);
    const Bytes whole = kit::NoteBuilder("こわれたノート")
                            .Link(2, "つぎのページ\n", "２ページ目へいくよ")
                            .Attachment("TXT", ToBytes("#!/bin/sh\n"))
                            .NewPage()
                            .Text("２ページ目")
                            .NewPage()
                            .Picture(picture)
                            .Encode();
    const Path cut = notes.Put("発表/C0001000.NTD", Slice(whole, 0, whole.size() - picture.size() / 2));
    const Path notANote = notes.Put("発表/MEMO.NTD", ToBytes("memo"));
    const kit::VirtualDesktop::Environment environment{
        {"KURALIM_HOME", ToQtPath(pc.home.Root())},
        {"TEMP", ToQtPath(pc.temp.Root())},
        {"PATH", ToQtPath(pc.home.Root()) + ":" + qEnvironmentVariable("PATH")}};
    for (const WordingCase& wording : cases) {
        SCOPED_TRACE(wording.school * 100 + wording.classId[0]);
        const QString level = QString("viewer-level%1%2-").arg(wording.school).arg(wording.classId[0]);
        const kit::ScratchFolder noteData;
        noteData.Put("U0105/KRDCUSER.INI", "[Viewer]\nToolBarTips=ON\n");
        const auto configure = [&](const Sjis& viewer) {
            pc.home.Put("KRDESKCL.INI", Format("[System]\nSchool=%d\n[Config]\nMenuDispChange=ON\nNoteDataPath=%s\n"
                                               "[Viewer]\nExecuteList=TXT\n%s",
                                               wording.school, noteData.Root(), viewer));
            pc.temp.Put("LOGIN.DAT", Format("[Config]\nUserID=0105\nClasID=%s\n", Sjis::FromUtf8(wording.classId)));
        };

        configure("PageThumbnailDsp=OFF\n");
        {
            kit::DesktopProgram program = screen.Start("KRBROWS", {ToQtPath(cut)}, environment);
            kit::DesktopWindow window = screen.Window("ノートを読もう");
            window.WaitForText("[1ページ/3]").Hover("ページ", Line(0));
            screen.Screenshot(level + "tip");
            window.Click(wording.authorButton);
            // Enter answers every box with its default button, as in the editor.
            screen.Window("だれが書いたの？").Screenshot(level + "author").Press("Return").WaitUntilClosed();
            window.WaitUntilActive().Click("ジャンプ");
            kit::DesktopWindow jump = screen.Window("どのページにジャンプする？");
            jump.Screenshot(level + "page-number").Enter("ページ", "9").Click("次へ");
            screen.Window(wording.caption).WaitForText(wording.badPage).Screenshot(level + "bad-page");
            screen.Screenshot(level + "bad-page-caption");
            screen.Window(wording.caption).Press("Return").WaitUntilClosed();
            jump.Click("やめる");
            window.WaitUntilActive().ClickAt("ページ", {14, 30});
            screen.Window(wording.caption)
                .WaitForText("表示しませんでした")
                .Screenshot(level + "refused")
                .Click("はい");
            window.WaitUntilActive().ClickAt("ページ", Line(0)).WaitForText("[2ページ/3]").Click("ジャンプ");
            screen.Window("どのページにジャンプする？").Screenshot(level + "page-number-back").Click("やめる");
            window.WaitUntilActive().Press("Right");
            screen.Window(wording.caption).WaitForText("もう一度読んでみますか？").Screenshot(level + "read-again");
            screen.Window(wording.caption).Click("やめる");
            window.WaitForText("[2ページ/3]").Click(wording.endButton);
            EXPECT_EQ(program.WaitForExit(), 0);
        }

        configure("ObjectSave=ON\n");
        {
            kit::DesktopProgram program = screen.Start("KRBROWS", {ToQtPath(cut)}, environment);
            kit::DesktopWindow window = screen.Window("ノートを読もう");
            window.WaitForText("[1ページ/3]").ClickAt("ページ", {14, 30});
            screen.Window(wording.caption).WaitForText("保存しますか？").Screenshot(level + "save").Click("保存する");
            screen.Window(wording.caption).WaitForText("保存しました").Screenshot(level + "saved").Click("はい");
            window.WaitUntilActive().ClickAt("ページ", {14, 30});
            screen.Window(wording.caption).Click("保存する");
            screen.Window(wording.caption)
                .WaitForText("上書きしますか")
                .Screenshot(level + "overwrite")
                .Click("いいえ");
            window.WaitUntilActive().Click("ジャンプ");
            screen.Window("どのページにジャンプする？").Screenshot(level + "thumbnails").Click("やめる");
            window.WaitUntilActive().Click(wording.endButton);
            EXPECT_EQ(program.WaitForExit(), 0);
        }

        kit::DesktopProgram program = screen.Start("KRBROWS", {ToQtPath(notANote)}, environment);
        screen.Window(wording.caption).WaitForText("コンピュータから先生へ").Screenshot(level + "call-teacher");
        screen.Window(wording.caption).Press("Return").WaitUntilClosed();
        EXPECT_EQ(program.WaitForExit(), 0);
    }
}

}  // namespace
}  // namespace kuralim
