#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>

#include "base/files.h"
#include "base/format.h"
#include "kit/places.h"
#include "paint/dialogs/color_dialogs.h"
#include "paint/dialogs/option_lists.h"
#include "paint/palettes/symbol_palette.h"
#include "paint_fixture.h"
#include "pictures/bmp.h"

namespace kuralim::paint {
namespace {

using kit::Click;
using kit::SaveScreenshot;
using testing::ElementsAre;

class PaintDialogs : public PaintTest {
protected:
    /// Double-clicks a sample of the option dialog that opens next.
    void Pick(const QString& caption, const QString& sample, const QString& shot) {
        dialogs.Work(caption, [=](QWidget& dialog) {
            SaveScreenshot(dialog, shot);
            kit::DoubleClickItem(dialog, caption, sample);
        });
    }
};

TEST_F(PaintDialogs, OptionsChangeOnlyWhenASampleIsConfirmed) {
    SaveScreenshot(canvas.ToolPalette(), "paint-tools");
    Pick("太さはどれにする？", "9", "paint-width");
    Pick("どの□で消す？", "5", "paint-eraser");
    Pick("どの矢印にする？", "5,50,25", "paint-arrow");
    Pick("どのめもりにする？", "2,1,10,3,1,5,3,3", "paint-scale");
    Pick("どのスプレーにする？", "0", "paint-spray");
    dialogs.Answer("太さはどれにする？", "やめる");
    for (const ToolId tool :
         {ToolId::Pencil, ToolId::Eraser, ToolId::Arrow, ToolId::NumberLine, ToolId::Spray, ToolId::Circle}) {
        canvas.ToolPalette().onDoubleClick(tool);
    }
    const ToolChoices& choices = canvas.Choices();
    EXPECT_EQ(choices.lineWidth, 9);
    EXPECT_EQ(choices.eraserSize, 5);
    EXPECT_EQ(choices.arrow, (ArrowStyle{5, 50, 25}));
    EXPECT_EQ(choices.numberLine, (ScaleMarkStyle{2, 1, 10, 5, 3, 1, 3, 3}));
    EXPECT_EQ(choices.spray, SprayKind::Fine);
}

TEST_F(PaintDialogs, AnUnchosenOrSenselessValueKeepsTheDialogOpen) {
    Set("LineWidth", "11,2");
    Set("MemLineDlgMode", "1");
    Set("ArrowDlgMode", "1");
    dialogs.Work("太さはどれにする？", [](QWidget& dialog) {
        EXPECT_EQ(kit::ItemTexts(dialog, dialog.windowTitle()), (QStringList{"1", "11", "2"}));
        Click(dialog, "次へ");
        Click(dialog, "やめる");
    });
    dialogs.Work("メモリ付き線", [](QWidget& dialog) {
        SaveScreenshot(dialog, "paint-marks");
        for (const QString interval : {"-5", "25"}) {
            kit::Control<QComboBox>(dialog, "幅").setEditText(interval);
            Click(dialog, "決めた");
        }
    });
    dialogs.Work("どの矢印にする？", [](QWidget& dialog) {
        SaveScreenshot(dialog, "paint-arrow-head");
        kit::DoubleClickItem(dialog, "長さ", "20");
    });
    canvas.ChooseLineWidth();
    canvas.ChooseScaleLine();
    canvas.ChooseArrow();
    EXPECT_THAT(board.messages, ElementsAre("項目を選択してください。", "[幅] におかしな値が選ばれています。"));
    EXPECT_EQ(canvas.Choices().numberLine.interval, 25);
    EXPECT_EQ(canvas.Choices().arrow, (ArrowStyle{3, 20, 25}));
}

TEST_F(PaintDialogs, ListsInTheSettingsDropWhatCannotBeUsed) {
    Set("MemLineCustmList", "2,1,0,3,1,5,3,3:1,1,9,3,1,0,3,3:1,2,3,4,5,6,7,8:2,1,20");
    EXPECT_THAT(ReadScaleList(board.Desk().Now()), ElementsAre(Numbers{1, 2, 3, 4, 5, 6, 7, 8}));

    Set("DefImgeFont1", "A,8,12");
    Set("DefImgeFont2", "B,9,0,12,0");
    Set("DefImgeFont3", "no sizes");
    Set("DefImgeFont4", "C,10,");
    Set("DefImgeFont6", "D,10,0");
    EXPECT_THAT(ReadFontList(board.Desk().Now()), ElementsAre(TextFont{"A", 8}, TextFont{"B", 9}, TextFont{"C", 10}));
}

TEST_F(PaintDialogs, TextIsLaidDownwardsWithHardEdgesInTheColourChosenMeanwhile) {
    canvas.ShowColorPalette(true);
    dialogs.Work("文字を入れよう", [this](QWidget& dialog) {
        Click(dialog, "次へ");
        kit::Type(kit::Control<QPlainTextEdit>(dialog, "文字"), "国国国😀\n国");
        Click(dialog, "たてがき");
        EXPECT_TRUE(kit::ProcessEventsUntil([&] { return canvas.ColorPalette().parentWidget() == &dialog; }));
        Click(canvas.ColorPalette(), "赤");
        Click(dialog, "フォントをえらぼう");
        SaveScreenshot(dialog, "paint-text");
        Click(dialog, "次へ");
    });
    Pick("どのフォントにする？", "ＭＳ ゴシック,24", "paint-fonts");
    ASSERT_TRUE(canvas.SelectTool(ToolId::Text));
    EXPECT_THAT(board.messages, ElementsAre(board.words.Text(MessageId::EnterTextFirst)));
    EXPECT_TRUE(canvas.ColorPalette().isVisible());

    board.Drag({{300, 300}, {100, 100}});
    EXPECT_TRUE(QRect(100, 100, 64, 96).contains(Bounds(kRed)));
    EXPECT_GT(Bounds(kRed).height(), 64);
    EXPECT_EQ(BoundsOfColor(board.drawing.copy(100, 132, 32, 64), kRed), QRect());
    EXPECT_EQ(board.drawing.convertToFormat(QImage::Format_Indexed8).colorCount(), 2);
}

/// Each tool with a set-up is pressed while the set-up asks; refused, the tool before is pressed again.
TEST_F(PaintDialogs, TheChosenToolIsPressedDuringItsSetUpAndTheOldOneAfterARefusal) {
    Set("GraphPath", (pc.home / "graph").Text());
    pc.home.Put("graph/A.BMP", pictures::EncodeBmp(pictures::Dib::Create({30, 20}, 1)));
    ASSERT_TRUE(canvas.SelectTool(ToolId::Line));
    const auto pressed = [this](const char* name) {
        return kit::Control<QAbstractButton>(canvas.ToolPalette(), name).isChecked();
    };
    std::vector<std::pair<bool, bool>> during;
    const auto look = [&](const char* chosen) { during.emplace_back(pressed(chosen), pressed("直線")); };
    dialogs.Work("文字を入れよう", [&](QWidget& dialog) {
        look("文字");
        SaveScreenshot(dialog, "paint-text-setup");
        Click(dialog, "やめる");
    });
    dialogs.Work("どのグラフ用紙にする？", [&](QWidget& dialog) {
        look("グラフ用紙");
        Click(dialog, "やめる");
    });
    board.whileChoosing = [&] { look("スタンプ"); };
    for (const ToolId tool : {ToolId::Text, ToolId::GraphPaper, ToolId::Stamp}) {
        EXPECT_FALSE(canvas.SelectTool(tool));
        EXPECT_TRUE(pressed("直線")) << static_cast<int>(tool);
        EXPECT_EQ(canvas.CurrentTool(), ToolId::Line);
    }
    EXPECT_THAT(during, ElementsAre(std::pair(true, false), std::pair(true, false), std::pair(true, false)));
}

TEST_F(PaintDialogs, GraphPaperComesFromItsFolderAndLandsOnTheGrid) {
    EXPECT_FALSE(canvas.SelectTool(ToolId::GraphPaper));
    const Path folder = pc.home / "graph";
    Set("GraphPath", folder.Text());
    EXPECT_FALSE(canvas.SelectTool(ToolId::GraphPaper));
    EXPECT_THAT(board.messages, ElementsAre(board.words.Text(MessageId::GraphPaperFolderUnset),
                                            Format(board.words.Text(MessageId::GraphPaperFolderMissing), folder)));

    pc.home.Put("graph/A.BMP", pictures::EncodeBmp(pictures::Dib::Create({5, 5}, 1)));
    pc.home.Put("graph/b.bmp", pictures::EncodeBmp(pictures::Dib::Create({30, 20}, 1)));
    pc.home.Put("graph/c.txt", "");
    Set("GridWidth", "20");
    dialogs.Work("どのグラフ用紙にする？", [](QWidget& dialog) {
        Click(dialog, "→");
        EXPECT_THAT(kit::VisibleText(dialog).toStdString(), testing::HasSubstr("B.BMP(30×20)"));
        EXPECT_FALSE(kit::Control(dialog, "→").isEnabled());
        SaveScreenshot(dialog, "paint-graph-paper");
        Click(dialog, "決めた");
    });
    ASSERT_TRUE(canvas.SelectTool(ToolId::GraphPaper));
    board.Drag({{200, 200}, {29, 31}});
    EXPECT_EQ(Bounds(), QRect(20, 40, 30, 20));
}

TEST_F(PaintDialogs, ARedefinedColourIsSavedAndCanBePutBack) {
    canvas.ShowColorPalette(true);
    CColorPaletteDlg& palette = canvas.ColorPalette();
    Click(palette, "赤");
    // As the text dialog may set it.
    palette.SetLeftColor(pictures::ToColor(qRgb(0, 128, 0)));
    Click(palette, "色ﾊﾟﾚｯﾄをかくそう", Qt::ControlModifier);
    dialogs.Work(QColorDialog().windowTitle(), [](QWidget& dialog) {
        EXPECT_EQ(dynamic_cast<QColorDialog&>(dialog).currentColor(), QColor(0, 128, 0))
            << "it starts at the left colour";
        dynamic_cast<QColorDialog&>(dialog).setCurrentColor({10, 20, 30});
        dynamic_cast<QDialog&>(dialog).accept();
    });
    Click(palette, "他の色");
    SaveScreenshot(palette, "paint-colours");
    EXPECT_EQ(board.OwnSettings().Get(kOwnSection, "Color04"), "1E140A");

    canvas.Create();
    dialogs.Work("どの色をバックにする？", [](QWidget& dialog) {
        const QRect compact = dialog.geometry();
        Click(dialog, "やめる", Qt::ControlModifier);
        // It grows downwards, in place: the cells stay under the pointer.
        ASSERT_TRUE(kit::ProcessEventsUntil([&] { return dialog.height() > compact.height(); }));
        int turns = 0;
        ASSERT_TRUE(kit::ProcessEventsUntil([&] { return ++turns > 5; }));
        EXPECT_EQ(dialog.geometry().topLeft(), compact.topLeft());
        EXPECT_EQ(dialog.width(), compact.width());
        Click(dialog, "標準の色");
        SaveScreenshot(dialog, "paint-back-colour");
        Click(dialog, "決めた");
    });
    EXPECT_EQ(CBackColorDlg(&board, canvas.Colors(), board.words).Run(0x1E140A), pictures::ToColor(kRed));
    EXPECT_EQ(board.OwnSettings().Get(kOwnSection, "Color04", "none"), "none");
}

TEST(ColourTable, AValueInKrwriteIniThatIsNoColourKeepsTheStandardOne) {
    const kit::ScratchFolder folder;
    const paint::CColorTable standard;
    // Color00 ... in turn; the palette's colours go into every saved picture, so none may stray beyond 24 bits.
    const char* const values[] = {"1E140A", "FFFFFFFFFFFF", "-1", "zz", "", "\x81\x40"};
    Sjis file = Format("[%s]\r\n", kOwnSection);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        file = file + Format("Color%02d=%s\r\n", static_cast<int>(i), Sjis::FromBytes(values[i]));
    }
    paint::CColorTable colors;
    colors.LoadFromIni(Profile(folder.Put("KRWRITE.INI", file)));
    EXPECT_EQ(colors.GetColor(0), 0x1E140AU);
    EXPECT_EQ(colors.GetColor(1), 0xFFFFFFU);
    for (int i = 2; i < paint::CColorTable::kCount; ++i) {
        EXPECT_EQ(colors.GetColor(i), standard.GetColor(i)) << i;
    }
}

TEST_F(PaintDialogs, EnterDoesNotPickATextColour) {
    dialogs.Work("文字のひょうじゅん色", [](QWidget& dialog) {
        SaveScreenshot(dialog, "paint-text-colour");
        kit::PressKey(dialog, Qt::Key_Return);
        Click(dialog, "黄色");
    });
    EXPECT_EQ(CJumpColorDlg(&board, CJumpColorDlg::Mode::StandardText, true).Run(), 11);
}

TEST_F(PaintDialogs, SymbolsArePagedAtBlanksAndTypedWhole) {
    Set("KigouR", "ON");
    QLineEdit target(&board);
    CSymbolPaletteDlg symbols(board, board.Desk().Now());
    symbols.SetSymbols("○△&表 ♪→");
    symbols.SetTarget(target);
    symbols.Show(true);
    SaveScreenshot(symbols, "paint-symbols");
    for (const QString button : {"表", "&", "<<", "♪", ">>", "○"}) {
        Click(symbols, button);
    }
    EXPECT_EQ(target.text(), "表&♪○");
}

TEST(PaletteWindows, StandBesideTheWindowOrInsideTheViewAtTheScreenEdge) {
    QWidget window;
    QWidget view(&window);
    view.setGeometry(10, 10, 300, 200);
    window.resize(320, 220);
    const QRect screen = window.screen()->availableGeometry();
    PaletteWindow palette(window, "道具", {});
    palette.setFixedSize(60, 100);
    palette.show();
    const auto viewEdges = [&] { return QRect(view.mapToGlobal(QPoint()), view.size()); };

    window.move(screen.topLeft() + QPoint(100, 50));
    window.show();
    palette.MoveToCorner(view, Corner::UpperRight);
    EXPECT_GT(palette.frameGeometry().left(), window.frameGeometry().right()) << "the window's edge stays in sight";
    EXPECT_EQ(palette.frameGeometry().top(), viewEdges().top());
    palette.MoveToCorner(view, Corner::LowerLeft);
    EXPECT_LT(palette.frameGeometry().right(), window.frameGeometry().left());
    EXPECT_EQ(palette.frameGeometry().bottom(), viewEdges().bottom());

    window.move(screen.right() - window.width() - 20, screen.top() + 50);
    palette.MoveToCorner(view, Corner::UpperRight);
    EXPECT_EQ(palette.frameGeometry().right(), viewEdges().right()) << "no room outside";
}

}  // namespace
}  // namespace kuralim::paint
