#include <gtest/gtest.h>

#include "base/files.h"
#include "base/format.h"
#include "formats/note/reader.h"
#include "kit/note_builder.h"
#include "kit/places.h"
#include "kit/qt/virtual_desktop.h"
#include "kit/waiting.h"
#include "pictures/drawing.h"
#include "pictures/qt_text.h"

namespace kuralim {
namespace {

const QString kEditor = "rivorar";
const QString kPage = "ページ";
const QString kChooser = "どの絵・写真にする？";

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;

QRect BoundsOf(const QImage& image, QRgb color) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            bounds |= image.pixel(x, y) == color ? QRect(x, y, 1, 1) : QRect();
        }
    }
    return bounds;
}

/// A pupil in draw mode on a note of two empty pages. Points are pixels of the page, whatever its zoom.
class Drawing : public testing::Test {
protected:
    explicit Drawing(QSize screen = {1280, 1024},
                     kit::VirtualDesktop::WindowManager manager = kit::VirtualDesktop::WindowManager::Openbox)
        : desktop(screen, manager) {}

    void Start(int sizeMode) {
        const Path samples = kit::BuiltProgram("sample_pictures");
        pc.home.Put("KRDESKCL.INI",
                    Format("[Config]\r\nNoteDataPath=%s\r\n[Editer]\r\nObjectLibPath=%s\r\nGraphPath=%s\r\n",
                           server.Root(), samples / "stamps", samples / "graph_paper"));
        // The tests' own scanner (tests/paint/sane_device): SANE's test device can leave the program hanging.
        pc.home.Put("dll.conf", "kuralim\n");
        pc.home.Put("kuralim.conf", "outcome picture\nsize 125 157\n");
        pc.temp.Put("LOGIN.DAT", Format("[Config]\r\nUserID=000012\r\nClasID=30105\r\nSizeMode=%d\r\n", sizeMode));
        ASSERT_TRUE(MakeFolder(server / "U000012"));
        kit::NoteBuilder("おえかき").NewPage().Save(note);
        Open();
    }

    void Open() {
        editor.emplace(desktop.Start("KRWRITE", {"-N1", ToQtPath(note)},
                                     {{"KURALIM_HOME", ToQtPath(pc.home.Root())},
                                      {"TEMP", ToQtPath(pc.temp.Root())},
                                      {"SANE_CONFIG_DIR", ToQtPath(pc.home.Root())},
                                      {"LD_LIBRARY_PATH", ToQtPath(kit::BuildFolder() / "tests/sane")}}));
        const QSize view = Editor().WaitForText("おえかき").Click("絵をかこう").Geometry(kPage).size();
        zoom = std::min(view.width() / 618.0, view.height() / 395.0);
    }

    kit::DesktopWindow Editor() { return desktop.Window(kEditor); }
    void Take(const QString& tool) { desktop.Window("道具").Click(tool); }
    void Click(QPoint point) { Editor().ClickAt(kPage, point * zoom); }

    void Drag(QList<QPoint> points) {
        for (QPoint& point : points) {
            point *= zoom;
        }
        Editor().DragThrough(kPage, points);
    }

    /// Finishes the note and gives the drawing of its first page.
    QImage Finish() {
        Editor().Click("終わり");
        desktop.Window("確認（かくにん）").Click("はい");
        EXPECT_EQ(editor->WaitForExit(), 0);
        const auto drawing = NoteReader(note).ReadPage(1).page.background.value().drawing.Read();
        return pictures::ToImage(pictures::DecodePicture(drawing.ValueOr({})).picture);
    }

    const kit::TestPc pc;
    const kit::ScratchFolder server;
    const Path note = server / "NOTED01.NTD";
    kit::VirtualDesktop desktop;
    std::optional<kit::DesktopProgram> editor;
    double zoom = 1;
};

class DrawingAtZoom : public Drawing, public testing::WithParamInterface<int> {};

TEST_P(DrawingAtZoom, EveryToolReachesTheNoteAndTheViewer) {
    Start(GetParam());
    Take("グラフ用紙");
    desktop.Window("どのグラフ用紙にする？").WaitForText("301×301").Screenshot("paint-graph-sheets").Click("決めた");
    Click({430, 240});
    int x = 10;
    for (const QString tool : {"えんぴつ", "直線", "矢印", "数直線", "四角形", "だ円", "スプレー", "ぬりつぶしだ円"}) {
        Take(tool);
        Drag({{x, 10}, {x + 60, 60}});
        x += 75;
    }
    Take("円");
    Drag({{60, 130}, {100, 130}});
    Take("色パレット");
    kit::DesktopWindow colours = desktop.Window("どの色にする？");
    colours.Click("赤");
    Take("ぬりつぶし円");
    Drag({{160, 130}, {190, 130}});
    Take("ぬりつぶし四角形");
    Drag({{220, 100}, {300, 160}});
    Take("消しゴム");
    Click({250, 120});
    Take("ぬりつぶし");
    colours.Click("ｸﾞﾗﾃﾞｰｼｮﾝ").Click("グラデーション16");
    Click({60, 130});

    Take("文字");
    kit::DesktopWindow text = desktop.Window("文字を入れよう");
    text.WaitUntilActive().Type("「はる」だよー。").Click("たてがき").Click("フォントをえらぼう");
    desktop.Window("どのフォントにする？").DoubleClick("ＭＳ 明朝,18");
    colours.Click("青");
    text.Click("次へ");
    Click({390, 100});
    Take("スタンプ");
    desktop.Window(kChooser).Click("おひさま*").Screenshot("paint-stamps").Click("決めた");
    Click({460, 100});
    desktop.Screenshot(QString("paint-editor-%1").arg(GetParam()));

    const QImage drawing = Finish();
    ASSERT_EQ(drawing.size(), QSize(618, 395));
    for (const QPoint inked : {QPoint(40, 35), {115, 35}, {190, 35}, {265, 35}, {311, 35}, {415, 11}, {565, 35}}) {
        EXPECT_EQ(drawing.pixel(inked), kBlack) << inked.x();
    }
    EXPECT_EQ(drawing.pixel(160, 130), kRed);
    EXPECT_EQ(drawing.pixel(230, 110), kRed);
    EXPECT_EQ(drawing.pixel(260, 130), kWhite) << "erased";
    EXPECT_NE(drawing.pixel(40, 140), drawing.pixel(80, 110)) << "a gradation";
    EXPECT_EQ(drawing.pixel(22, 92), kWhite) << "that stays inside its circle";
    EXPECT_NE(drawing.pixel(500, 140), kWhite) << "the stamp";

    Open();
    Click({20, 300});
    const QImage reopened = Finish();
    const QRect untouched(0, 0, 618, 290);
    EXPECT_EQ(reopened.pixel(20, 300), kBlack);
    EXPECT_TRUE(reopened.copy(untouched) == drawing.copy(untouched)) << "drawing on wears nothing away";

    desktop.Start("KRBROWS", {ToQtPath(note)}, pc.home.Root(), pc.temp.Root());
    desktop.Window("ノートを読もう").WaitForText("おえかき").Screenshot(QString("paint-viewer-%1").arg(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(EachWindowSize, DrawingAtZoom, testing::Values(0, 1, 2));

TEST_F(Drawing, UndoneStrokesStayAwayAndAScanIsCutOutAndTurned) {
    Start(0);
    for (int stroke = 0; stroke < 12; ++stroke) {
        Click({10 + stroke * 20, 10});
    }
    for (int step = 0; step < 10; ++step) {
        Editor().Click("元にもどす");
    }
    Editor().Click("次ページへ").WaitForText("[2ページ").Click("前ページへ").WaitForText("[1ページ");
    desktop.Screenshot("paint-undone");

    Take("スタンプ");
    desktop.Window(kChooser).Click("その他");
    desktop.Window("ファイルのあるところを指定してください。").Choose("ドライブ", "画像の取り込み").Click("次へ");
    desktop.Window("どのスキャナにする？").Click("決めた");
    desktop.Window("道具").WaitUntilSelected("スタンプ");
    Click({20, 100});

    desktop.Window("道具").DoubleClick("せんたく");
    desktop.Window("選びかたはどれにする？").Click("すきなかたち");
    Drag({{30, 110}, {130, 110}, {30, 210}});
    Drag({{60, 140}, {360, 140}});
    Editor().Press("ctrl+Right ctrl+Down");
    desktop.Screenshot("paint-free-outline");

    const QImage drawing = Finish();
    EXPECT_EQ(drawing.pixel(30, 10), kBlack);
    EXPECT_EQ(drawing.pixel(50, 10), kWhite);
    EXPECT_EQ(drawing.pixel(50, 130), kWhite) << "cut out of the scan";
    EXPECT_NE(drawing.pixel(440, 120), kWhite) << "its corner, turned and enlarged";
    EXPECT_EQ(drawing.pixel(340, 220), kWhite);
}

TEST_F(Drawing, AFreeOutlineGoesIntoTheFolderAndComesBackAsATransparentStamp) {
    Start(0);
    Take("ぬりつぶし四角形");
    Drag({{20, 20}, {200, 200}});
    Take("色パレット");
    desktop.Window("どの色にする？").Click("赤");
    Drag({{300, 150}, {600, 380}});

    desktop.Window("道具").DoubleClick("せんたく");
    desktop.Window("選びかたはどれにする？").Click("すきなかたち");
    Drag({{40, 40}, {160, 40}, {40, 160}});
    Editor().Press("ctrl+Right ctrl+Down");
    const QString intoMyFolder = "このコピーを自分のフォルダに入れよう";
    Editor().Click("フォルダ").Click(intoMyFolder);
    desktop.Window(intoMyFolder).Enter("ファイル名", "さんか").Click("次へ");
    desktop.Window(intoMyFolder).Click("ここに入れる");

    Take("スタンプ");
    desktop.Window(kChooser).Click("自分のﾌｫﾙﾀﾞ").Click("さんか*").Screenshot("paint-own-stamp").Click("決めた");
    Click({450, 265});
    desktop.Screenshot("paint-own-stamp-laid");

    const QImage drawing = Finish();
    const QImage red = drawing.copy(QRect(300, 150, 300, 230));
    const QRect stamp = BoundsOf(red, kBlack);
    ASSERT_FALSE(stamp.isEmpty());
    EXPECT_FALSE(BoundsOf(red.copy(stamp), kRed).isEmpty()) << "the red shows through beside the outline";
    EXPECT_TRUE(BoundsOf(red.copy(stamp), kWhite).isEmpty()) << "nothing but the outline was laid";
}

/// Without a window manager nothing but the program keeps a modal set-up above the palettes that were shown before it.
class DrawingOnBareX : public Drawing, public testing::WithParamInterface<QSize> {
protected:
    DrawingOnBareX() : Drawing(GetParam(), kit::VirtualDesktop::WindowManager::None) {}
};

TEST_P(DrawingOnBareX, TheTextSetUpStandsAboveTheColourPalette) {
    Start(0);
    Take("色パレット");
    kit::DesktopWindow colours = desktop.Window("どの色にする？");
    colours.WaitForText("赤");
    Take("文字");
    kit::DesktopWindow text = desktop.Window("文字を入れよう");
    text.WaitUntilActive();
    desktop.Screenshot(QString("paint-text-over-palette-%1").arg(GetParam().width()));
    // The palette's last column lies under the set-up, which hides it.
    ASSERT_TRUE(text.Geometry().contains(colours.Geometry("うすい緑")));
    const QImage hidden = colours.Grab("うすい緑");
    EXPECT_NE(hidden.pixel(hidden.rect().center()), qRgb(0x00, 0xFF, 0x80));
    // Where the set-up leaves it, the palette still takes the colour for the text.
    colours.Click("赤");
    text.Click("やめる").WaitUntilClosed();
    EXPECT_TRUE(kit::WaitUntil([&] {
        const QImage left = colours.Grab("左ボタンの色");
        return left.pixel(left.rect().center()) == kRed;
    }));
}

INSTANTIATE_TEST_SUITE_P(Screens, DrawingOnBareX, testing::Values(QSize(800, 600), QSize(640, 480)));

TEST_F(Drawing, AFloatingStampIsSavedUnaskedAndFloatsOn) {
    Start(0);
    Take("スタンプ");
    desktop.Window(kChooser).Click("おひさま*").Click("決めた");
    Click({100, 100});
    EXPECT_TRUE(kit::WaitUntil([&] { return !ListFiles(pc.temp.Root(), "KNB*.BMP").empty(); }));
    Drag({{140, 140}, {440, 140}});

    const QImage drawing = Finish();
    EXPECT_EQ(drawing.pixel(140, 140), kWhite);
    EXPECT_NE(drawing.pixel(440, 140), kWhite);
}

}  // namespace
}  // namespace kuralim
