#include <gmock/gmock.h>

#include <QCheckBox>
#include <QPrinter>

#include "kit/qt/pdf_sheets.h"
#include "viewer/print/print_job.h"
#include "viewer/print/sheet_layout.h"
#include "viewer/printing.h"
#include "viewer_fixture.h"

namespace kuralim::viewer {
namespace {

using desktop::SheetLayout;
using kit::Click;
using testing::ElementsAre;

constexpr char kPrintDialog[] = "印刷（いんさつ）しよう";

class Printing : public ViewerTest {
protected:
    Printing() {
        printer.setResolution(100);
        printer.setOutputFileName(ToQtPath(notes / "OUT.pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
    }

    /// Without `byEnter`, clicks "印刷する" at the end.
    void Choose(const QStringList& buttons, bool byEnter = false) {
        dialogs.Work(kPrintDialog, [buttons, byEnter](QWidget& dialog) {
            for (const QString& button : buttons) {
                Click(dialog, button);
            }
            if (byEnter) {
                kit::Control(dialog, "印刷の部数").setFocus();
                kit::PressKey(dialog, Qt::Key_Return);
            } else {
                Click(dialog, "印刷する");
            }
        });
    }

    /// The text on each sheet.
    QStringList Print() {
        PrintNote(frame.get(), printer, *document, View().Note(), View().CurrentPage());
        return kit::ReadPdfSheets(printer.outputFileName());
    }

    QPrinter printer;
};

TEST_F(Printing, TenPagesEightToASheetTakeTwoSheets) {
    Show(NumberedPages(10, "あさがお"));
    Choose({"すべて", "縦に8枚"}, true);
    const QStringList sheets = Print();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_TRUE(sheets[0].contains("さくら小学校3年1組5番山田花子2024年6月12日10時30分作成")) << qPrintable(sheets[0]);
    EXPECT_TRUE(sheets[0].contains("1ページ5ページ"));
    EXPECT_TRUE(sheets[1].contains("あさがお") && sheets[1].count("ページ") == 2);
}

TEST_F(Printing, RepeatGivesEachPageASheetAndAnAnonymousAuthorStaysSo) {
    Configure("[Viewer]\nPrintSamePageDsp=ON\n");
    Show(NumberedPages(3), {"-U"});
    Choose({"すべて", "くり返し", "横に4枚"});
    const QStringList sheets = Print();
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[2].count("3ページ"), 4);
    EXPECT_FALSE(sheets[0].contains("山田"));
}

TEST_F(Printing, StoppingEndsTheJobBetweenTwoSheets) {
    Show(NumberedPages(99));
    Choose({"すべて"});
    dialogs.Answer("印刷中・・・", "やめる");
    EXPECT_LT(Print().size(), 99);
}

TEST_F(Printing, TheRangeAndTheCopiesAreChecked) {
    Show(NumberedPages(5));
    dialogs.Work(kPrintDialog, [](QWidget& dialog) {
        kit::SaveScreenshot(dialog, "viewer-print");
        auto& copies = kit::Control<QSpinBox>(dialog, "印刷の部数");
        for (const auto& [typed, value] : {std::pair{"12a", 12}, {"40000", 32676}, {"0", 1}}) {
            copies.selectAll();
            QTest::keyClicks(&copies, typed);
            EXPECT_EQ(copies.value(), value);
        }
        Click(dialog, "えらぶ");
        kit::Control<QSpinBox>(dialog, "おわりのページ").setValue(6);
        Click(dialog, "印刷する");
        kit::Control<QSpinBox>(dialog, "はじめのページ").setValue(4);
        kit::Control<QSpinBox>(dialog, "おわりのページ").setValue(3);
        Click(dialog, "印刷する");
    });
    dialogs.Answer(kBox, "印刷するページがありませんでした。", "はい");
    const QStringList sheets = Print();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_TRUE(sheets[0].contains("3ページ"));
}

TEST_F(Printing, SmallPaperGetsNoInformationAndAFailedStartIsReported) {
    Show(NumberedPages(2));
    printer.setPageSize(QPageSize(QPageSize::A5));
    Choose({});
    dialogs.Answer(kBox, "Ｂ５より小さい", "はい");
    EXPECT_THAT(Print(), ElementsAre(""));

    printer.setPageSize(QPageSize(QPageSize::JisB5));
    printer.setOutputFileName(ToQtPath(notes / "NONE/OUT.pdf"));
    Choose({});
    dialogs.Answer("確認", "印刷ｼﾞｮﾌﾞを開始できませんでした。", "OK");
    Print();
}

TEST(SheetLayouts, CellsKeepThePagesShapeOnAnyPaperAndNeverOverlap) {
    using enum SheetLayout;
    for (const SheetLayout layout : {OneLandscape, FourLandscape, OnePortrait, TwoPortrait, EightPortrait}) {
        for (const QSize paper : {QSize(4800, 6800), QSize(6800, 4800), QSize(3000, 9000)}) {
            const std::vector<QRect> cells = LayOutCells({.layout = layout}, {paper, 83, 92, 117, 167});
            ASSERT_EQ(std::ssize(cells), desktop::PagesPerSheet(layout));
            QRegion taken(0, 0, paper.width(), 92 + 20 + 167);
            for (const QRect& cell : cells) {
                const QRect withNumber = cell.adjusted(0, 0, 0, 117);
                EXPECT_NEAR(cell.width() * kPageHeight / kPageWidth, cell.height(), 2);
                EXPECT_TRUE(QRect({}, paper).contains(withNumber));
                EXPECT_FALSE(taken.intersects(withNumber));
                taken += withNumber;
            }
        }
    }
}

TEST(PrintModule, OnlyOneOfThisBuildIsTaken) {
    const kit::ScratchFolder folder;
    const Path tests = kit::BuildFolder() / "tests";
    const struct {
        Path file;
        const char* reason;
    } refused[] = {
        {folder / "NONE" / kPrintModule, "NONE"},
        {folder.Put(kPrintModule, "# damaged\n"), kPrintModule},
        {tests / "libviewer_old_print.so", "0.9.0"},
        // From before modules said which build they belong to.
        {tests / "libviewer_unstamped_print.so", "of build"},
        {tests / "libviewer_unresolved_print.so", "KuralimPrintNowhere"},
    };
    for (const auto& [file, reason] : refused) {
        QString error;
        EXPECT_EQ(LoadPrintModule(file, error), nullptr) << file.Utf8();
        EXPECT_TRUE(error.contains(reason)) << qPrintable(error);
    }
    QString error;
    EXPECT_NE(LoadPrintModule(kit::BuildFolder() / "bin" / kPrintModule, error), nullptr) << qPrintable(error);
}

}  // namespace
}  // namespace kuralim::viewer
