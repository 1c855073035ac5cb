#include <gtest/gtest.h>

#include <csignal>

#include "base/files.h"
#include "base/format.h"
#include "base/profile.h"
#include "editor/core/every_block.h"
#include "formats/leftovers.h"
#include "formats/note/page_text.h"
#include "formats/note/reader.h"
#include "kit/note_builder.h"
#include "kit/places.h"
#include "kit/qt/virtual_desktop.h"
#include "kit/waiting.h"
#include "pictures/png.h"
#include "pictures/qt_text.h"

namespace kuralim {
namespace {

const QString kEditor = "rivorar";
const QString kQuestion = "確認（かくにん）";

class EditorProgram : public testing::Test {
protected:
    EditorProgram() {
        home.Put("KRDESKCL.INI",
                 Format("[Config]\r\nNoteDataPath=%s\r\n[Editer]\r\nRetryTime=0\r\nKigou=○△□☆→←\r\n", server.Root()));
        LogIn(0);
    }

    void LogIn(int sizeMode) const {
        temp.Put(
            "LOGIN.DAT",
            Format("[Config]\r\nUserID=000012\r\nUserName=山田 花子\r\nClasID=30105\r\nSizeMode=%d\r\n", sizeMode));
    }

    kit::DesktopProgram Start(const QStringList& arguments) {
        return desktop.Start("KRWRITE", arguments, home.Root(), temp.Root());
    }

    void Finish() {
        desktop.Window(kEditor).Click("終わり");
        desktop.Window(kQuestion).WaitForText("書くのを終わります").Click("はい");
    }

    static PageText TextOf(const Path& note) { return DecodePageText(NoteReader(note).ReadPage(1).page); }

    kit::ScratchFolder home;
    kit::ScratchFolder temp;
    kit::ScratchFolder server;
    const Path note = server / "NOTED01.NTD";
    kit::VirtualDesktop desktop;
};

TEST_F(EditorProgram, APupilWritesDrawsFinishesAndReopens) {
    auto editor = Start({"-N0", ToQtPath(note)});
    desktop.Window("新しいノートの題名は？").Enter("題名", "あさがお").Screenshot("editor-title").Click("次へ");
    auto window = desktop.Window(kEditor);
    window.WaitUntilActive().Type("あさがおの日記").Click("文字の大きさ").Click("すごく大きい");
    window.Press("Return").Click("文字の大きさ").Click("ふつう").Type("花がさいた。");
    window.Drag("ページ", {2, 40}, {34, 40}).Click("文字のかざり").Click("太字");
    window.Drag("ページ", {34, 40}, {82, 40}).Click("文字のかざり").Click("文字の色");
    desktop.Screenshot("editor-text-colour");
    desktop.Window("文字の色").Click("赤");
    window.Click("絵をかこう").Drag("ページ", {200, 150}, {400, 300});
    desktop.Screenshot("editor-draw");
    window.Click("文を書こう").Screenshot("editor-written");

    EXPECT_EQ(Start({"-N0", ToQtPath(server / "NOTED02.NTD")}).WaitForExit(), 0) << "a second start raises the first";
    Finish();
    EXPECT_EQ(editor.WaitForExit(), 0);

    const PageText text = TextOf(note);
    ASSERT_EQ(text.paragraphs.size(), 2u);
    EXPECT_EQ(text.paragraphs[0].level, 1);
    EXPECT_EQ(text.paragraphs[1].cells.at(0).style, CellRecord::kBold);
    EXPECT_EQ(text.paragraphs[1].cells.at(2).colour, 9);
    EXPECT_FALSE(NoteReader(note).ReadPage(1).page.background->drawing.empty());

    LogIn(1);
    Start({"-N1", ToQtPath(note)});
    desktop.Window(kEditor).WaitForText("あさがお").Click("文字の大きさ").Click("記号パレット");
    desktop.Screenshot("editor-reopened");
}

TEST_F(EditorProgram, EveryKindOfBlockOutlivesAFirstGradersSessionOnADenseScreen) {
    pictures::Dib picture = pictures::Dib::Create({30, 20}, 1);
    picture.Palette() = {qRgb(220, 240, 255), qRgb(0, 0, 0)};
    const kit::NoteBuilder original = editor::EveryKindOfBlock(*pictures::EncodePng(picture));
    ASSERT_TRUE(Profile(home / "KRDESKCL.INI").Set("Config", "MenuDispChange", "ON"));
    ASSERT_TRUE(Profile(temp / "LOGIN.DAT").Set("Config", "ClasID", "10105"));

    auto editor = desktop.Start(
        "KRWRITE", {"-N1", "-W", ToQtPath(original.Save(note))},
        {{"KURALIM_HOME", ToQtPath(home.Root())}, {"TEMP", ToQtPath(temp.Root())}, {"QT_SCALE_FACTOR", "2"}});
    desktop.Window(kQuestion).WaitForText("はりつけることはできません").Press("Return");
    desktop.Window(kEditor).WaitUntilActive().WaitForText("もじのおおきさ").Screenshot("editor-scale2").Close();
    desktop.Window(kQuestion).WaitForText("書くのをおわります").Press("Return");
    ASSERT_EQ(editor.WaitForExit(), 0);

    const Bytes before = original.Encode();
    const Bytes after = *ReadFile(note);
    EXPECT_TRUE(std::ranges::equal(Slice(before, NoteHeader::kSize), Slice(after, NoteHeader::kSize)));
    EXPECT_EQ(NoteHeader(after).Author(), "山田 花子");
}

TEST_F(EditorProgram, TheNextNewNoteOffersBackWhatAKilledEditorHeld) {
    for (const int signal : {SIGKILL, SIGTERM}) {
        auto killed = Start({"-N0", ToQtPath(note), "にっき"});
        desktop.Window(kEditor).WaitForText("にっき").WaitUntilActive().Type("Z");
        ASSERT_TRUE(kit::WaitUntil([&] { return ReadText(temp / "KNT1100.TMP").ValueOr({}).Contains("Z"); }));
        killed.Signal(signal);
        killed.WaitForExit();

        auto next = Start({"-N0", ToQtPath(note)});
        desktop.Window(kQuestion).WaitForText("作りかけのノート").Screenshot("editor-leftover").Click("はい");
        desktop.Window(kEditor).WaitForText("にっき");
        Finish();
        EXPECT_EQ(next.WaitForExit(), 0);
        EXPECT_EQ(TextOf(note).paragraphs.at(0).cells.at(0).Code(), 'Z');
        ASSERT_TRUE(RemoveFile(note));
    }
}

TEST_F(EditorProgram, ANoteThatCouldNotBeSavedOutlivesTheNextSession) {
    auto first = Start({"-N0", ToQtPath(server / "GONE/NOTED01.NTD"), "とどかない"});
    desktop.Window(kEditor).WaitForText("とどかない");
    Finish();
    desktop.Window(kQuestion).WaitForText("大切に保管される").Screenshot("editor-kept").Click("はい");
    first.WaitForExit();

    LogIn(2);
    auto second = Start({"-N1", ToQtPath(kit::NoteBuilder("べつのノート").Heading("べつのノート").Save(note))});
    desktop.Window(kEditor).WaitForText("べつのノート").Screenshot("editor-full-screen");
    Finish();
    second.WaitForExit();

    const std::vector<Leftover> leftovers = FindLeftovers(temp.Root());
    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(NoteReader(leftovers[0].NoteFile()).Header().Title(), "とどかない");
}

// Keys typed at a typist's full speed past the end of a full page meet one box, and the note keeps what the page shows.
TEST_F(EditorProgram, FastKeysPastAFullPageMeetOneBoxAndTheNoteKeepsWhatThePageShows) {
    constexpr std::chrono::milliseconds kKeyDelay(8);
    constexpr int kFree = 12;
    const QString typed = QString("abcdefghij").repeated(8);
    struct Case {
        WritingMode mode;
        int rows;
        int cells;
        QString nextRow;
        QString nextCell;
    };
    for (const Case& page : {Case{WritingMode::Horizontal, 24, 38, "Down", "Right"},
                             Case{WritingMode::Vertical, 38, 24, "Left", "Down"}}) {
        const int lastRowCells = page.cells - kFree;
        const Sjis start = ToSjis(QString("あ").repeated((page.rows - 1) * page.cells + lastRowCells));
        kit::NoteBuilder("いっぱい").Writing(page.mode).Text(start).Save(note);
        auto editor = Start({"-N1", ToQtPath(note)});
        auto window = desktop.Window(kEditor);
        window.WaitForText("いっぱい").WaitUntilActive();
        window.Press(QStringList(page.rows - 1, page.nextRow).join(' '))
            .Press(QStringList(lastRowCells, page.nextCell).join(' '))
            .TypeKeys(typed, kKeyDelay);
        desktop.Window(kQuestion).WaitForText("このページにはもう入りません。").WaitUntilActive().Press("Return");
        // A second box would keep the page from taking these.
        window.WaitUntilActive().Press("BackSpace").Click("読もう");
        const QImage shown = window.Grab("ページ");
        Finish();
        ASSERT_EQ(editor.WaitForExit(), 0);

        Sjis saved;
        for (const Paragraph& paragraph : TextOf(note).paragraphs) {
            for (const CellRecord& cell : paragraph.cells) {
                saved += Sjis::FromBytes(ByteView(cell.text.data(), cell.kind == CellKind::DoubleByte ? 2 : 1));
            }
        }
        ASSERT_TRUE(saved.StartsWith(start));
        const Sjis added = saved.Mid(start.size());
        EXPECT_FALSE(added.empty());
        EXPECT_LT(added.size(), std::size_t(typed.size()));
        EXPECT_EQ(added, ToSjis(typed.left(std::ssize(added)))) << "the keys went in out of their order";

        auto reopened = Start({"-N1", ToQtPath(note)});
        desktop.Window(kEditor).WaitForText("いっぱい").Click("読もう");
        EXPECT_EQ(desktop.Window(kEditor).Grab("ページ"), shown) << "the note lacks what the page showed";
        desktop.Window(kEditor).Close();
        desktop.Window(kQuestion).WaitForText("書くのを終わります").Press("Return");
        ASSERT_EQ(reopened.WaitForExit(), 0);
    }
}

// A classroom kiosk may run without a window manager, which would otherwise carry out the full screen.
TEST_F(EditorProgram, TheWholeScreenSizeCoversTheScreenWithOrWithoutAWindowManager) {
    using enum kit::VirtualDesktop::WindowManager;
    const QRect whole(0, 0, 1024, 768);
    LogIn(2);
    for (const auto manager : {None, Openbox}) {
        const QString name = manager == None ? "bare" : "openbox";
        SCOPED_TRACE(name.toStdString());
        kit::VirtualDesktop kiosk(whole.size(), manager);
        auto editor = kiosk.Start("KRWRITE", {"-N1", ToQtPath(kit::NoteBuilder("ひまわり").Save(note))}, home.Root(),
                                  temp.Root());
        kit::DesktopWindow window = kiosk.Window(kEditor);
        window.WaitForText("ひまわり");
        EXPECT_TRUE(kit::WaitUntil([&] { return window.ScreenArea() == whole; }));
        window.Screenshot("editor-full-" + name).Click("終わり");
        kiosk.Window(kQuestion).WaitForText("書くのを終わります").Click("はい");
        EXPECT_EQ(editor.WaitForExit(), 0);
    }
}

// Without a window manager nothing but the editor itself takes the keyboard, and a pupil's first keys would be lost.
TEST_F(EditorProgram, TheFirstKeysGoIntoAFreshEditorWithoutAWindowManager) {
    kit::VirtualDesktop kiosk({1024, 768}, kit::VirtualDesktop::WindowManager::None);
    auto editor = kiosk.Start("KRWRITE", {"-N0", ToQtPath(note), "にっき"}, home.Root(), temp.Root());
    kit::DesktopWindow window = kiosk.Window(kEditor);
    window.WaitForText("にっき");
    // Keys as a hand types them, with nothing done first to give the editor the keyboard.
    EXPECT_EQ(kiosk.Start("/bin/sh", {"-c", "xdotool mousemove 0 0 type Z"}, {}).WaitForExit(), 0);
    EXPECT_TRUE(kit::WaitUntil([&] { return ReadText(temp / "KNT1100.TMP").ValueOr({}).Contains("Z"); }));
    window.WaitUntilActive().WaitForKeyboard().Click("終わり");
    kiosk.Window(kQuestion).WaitForText("書くのを終わります").Click("はい");
    EXPECT_EQ(editor.WaitForExit(), 0);
}

// As long a title as a note holds, on the smallest screen and at the largest size, and the page list there.
TEST(LongTitle, ShowsWholeAtEverySizeAndThePageListKeepsItsButtonsAboveThePages) {
    const QString title = QString("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほま") + "X";
    ASSERT_EQ(ToSjis(title).size(), 63u);
    const struct {
        QSize screen;
        int sizeMode;
        const char* shot;
    } cases[] = {
        {{640, 480}, 0, "640x480-small"}, {{640, 480}, 2, "640x480-full"}, {{1280, 1024}, 2, "1280x1024-full"}};
    for (const auto& [screen, sizeMode, shot] : cases) {
        SCOPED_TRACE(shot);
        kit::VirtualDesktop desktop(screen);
        kit::ScratchFolder home;
        kit::ScratchFolder temp;
        kit::ScratchFolder server;
        home.Put("KRDESKCL.INI", Format("[Config]\r\nNoteDataPath=%s\r\n", server.Root()));
        temp.Put("LOGIN.DAT", Format("[Config]\r\nUserID=000012\r\nClasID=30105\r\nSizeMode=%d\r\n", sizeMode));
        kit::NoteBuilder builder(ToSjis(title));
        for (const Sjis& page : Sjis("いち に さん し ご").Words()) {
            builder.Text(page).NewPage();
        }
        const Path note = builder.Text("ろく").Save(server / "NOTED01.NTD");

        desktop.Start("KRWRITE", {"-N1", ToQtPath(note)}, home.Root(), temp.Root());
        kit::DesktopWindow editor = desktop.Window(kEditor);
        editor.WaitForText(title).WaitUntilActive();
        desktop.Screenshot(QString("editor-long-title-%1").arg(shot));

        for (const auto& [menu, item, caption] : {std::tuple("その他", "ページのならびかえ", "ページのならびかえ"),
                                                  std::tuple("ジャンプ", "ページを*", "どのページにジャンプする？")}) {
            editor.Click(menu).Click(item);
            kit::DesktopWindow list = desktop.Window(caption);
            list.WaitForText("6ページ");
            desktop.Screenshot(
                QString("editor-page-list-%1-%2").arg(menu == QString("その他") ? "reorder" : "jump", shot));
            const QRect cancel = list.Geometry("やめる");
            EXPECT_LT(cancel.bottom(), list.Geometry("ページ").top());
            EXPECT_TRUE(QRect(QPoint(), screen).contains(list.Geometry())) << "the pages are cut off";
            list.Click("やめる").WaitUntilClosed();
        }
    }
}

// The fixed page leaves a 640x480 screen only a few lines to spare below the window manager's title bar.
TEST(SmallScreen, EditorViewerAndPictureChooserStayWhollyOnIt) {
    const QRect screen(0, 0, 640, 480);
    kit::VirtualDesktop desktop(screen.size());
    kit::ScratchFolder home;
    kit::ScratchFolder temp;
    kit::ScratchFolder server;
    home.Put("KRDESKCL.INI",
             Format("[Config]\r\nNoteDataPath=%s\r\n[Editer]\r\nKigou=○△□☆→←\r\nKigouStart=A\r\n", server.Root()));
    temp.Put("LOGIN.DAT", "[Config]\r\nUserID=000012\r\nClasID=30105\r\nSizeMode=0\r\n");
    server.Put("U000012/MYFOLDER/メモ.TXT", "めが出た");

    desktop.Start("KRWRITE", {"-N0", ToQtPath(server / "NOTED01.NTD"), "あさがお"}, home.Root(), temp.Root());
    kit::DesktopWindow editor = desktop.Window(kEditor);
    editor.WaitForText("あさがお").WaitUntilActive();
    EXPECT_TRUE(screen.contains(editor.Geometry("ページ"))) << "the page's foot is cut off";
    EXPECT_TRUE(screen.contains(desktop.Window("記号パレット").Geometry())) << "the symbol strip is out of sight";
    for (const auto& [item, caption] :
         {std::pair("絵・写真を入れよう", "どの絵・写真にする？"), std::pair("文を入れよう", "どの文を入れる？")}) {
        editor.Click("マルチメディア").Click(item);
        kit::DesktopWindow chooser = desktop.Window(caption);
        EXPECT_TRUE(screen.contains(chooser.Geometry("やめる")));
        EXPECT_TRUE(screen.contains(chooser.Geometry()))
            << caption << " has " << chooser.Geometry().width() << "x" << chooser.Geometry().height();
        chooser.Screenshot(
            QString("small-screen-%1-chooser").arg(item == QString("文を入れよう") ? "text" : "picture"));
        chooser.Click("やめる").WaitUntilClosed();
    }

    const Path note = kit::NoteBuilder("ふたば").Text("めが出た\n").NewPage().Text("はがふえた\n").Save(temp / "N.NTD");
    desktop.Start("KRBROWS", {ToQtPath(note)}, home.Root(), temp.Root());
    kit::DesktopWindow viewer = desktop.Window("ノートを読もう");
    viewer.WaitForText("[1ページ/2]").Screenshot("small-screen-viewer");
    EXPECT_TRUE(screen.contains(viewer.Geometry("  [1ページ/2]"))) << "the page count is cut off";
}

// On a large screen the smallest window's choosers take the room of the screen, not of the window: their nine cells a
// page keep their whole size there.
TEST(SmallWindow, GivesItsChoosersTheRoomOfALargeScreen) {
    kit::VirtualDesktop desktop({1280, 1024});
    kit::ScratchFolder home;
    kit::ScratchFolder temp;
    kit::ScratchFolder server;
    home.Put("KRDESKCL.INI", Format("[Config]\r\nNoteDataPath=%s\r\n", server.Root()));
    temp.Put("LOGIN.DAT", "[Config]\r\nUserID=000012\r\nClasID=30105\r\nSizeMode=0\r\n");
    server.Put("U000012/MYFOLDER/メモ.TXT", "めが出た");
    desktop.Start("KRWRITE", {"-N0", ToQtPath(server / "NOTED01.NTD"), "あさがお"}, home.Root(), temp.Root());
    kit::DesktopWindow editor = desktop.Window(kEditor);
    editor.WaitForText("あさがお").WaitUntilActive();
    for (const auto& [item, caption] :
         {std::pair("絵・写真を入れよう", "どの絵・写真にする？"), std::pair("文を入れよう", "どの文を入れる？")}) {
        editor.Click("マルチメディア").Click(item);
        kit::DesktopWindow chooser = desktop.Window(caption);
        // With a title bar and borders.
        const QSize framed = chooser.ScreenArea().size() + QSize(8, 40);
        EXPECT_TRUE(framed.boundedTo({1280, 1024}) == framed)
            << caption << " needs " << framed.width() << "x" << framed.height();
        EXPECT_GT(framed.height(), 480) << caption << " is kept as small as a small screen";
        chooser.Screenshot(QString("small-window-%1-chooser").arg(item == QString("文を入れよう") ? "text" : "picture"))
            .Click("やめる")
            .WaitUntilClosed();
    }
}

}  // namespace
}  // namespace kuralim
