#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QTimer>
#include <optional>

#include "devices/printer.h"
#include "kit/failing_memory.h"
#include "kit/qt/failing_writer.h"
#include "kit/qt/pdf_sheets.h"
#include "kit/qt/print_server.h"
#include "kit/waiting.h"
#include "viewer/print/print_job.h"
#include "viewer/print/sheet_layout.h"
#include "viewer/print/sheet_painter.h"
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
        // The job goes on behind it, from the event loop.
        dialogs.LetBe("印刷中・・・");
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

    /// The text on each sheet, of a printer that prints to a file.
    QStringList Print(QPrinter* on = nullptr) {
        QEventLoop loop;
        bool ended = false;
        PrintNote(frame.get(), on != nullptr ? *on : printer, *document, View().Note(), View().CurrentPage(), [&] {
            ended = true;
            loop.quit();
        });
        if (!ended) {
            QTimer::singleShot(std::chrono::milliseconds(kit::kPatience), &loop, &QEventLoop::quit);
            loop.exec();
        }
        EXPECT_TRUE(ended);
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

TEST_F(Printing, EverySheetHasFramesOfOneSolidLine) {
    // At a printer's resolution a frame of a device pixel was drawn as a fill on the first sheet, which comes out
    // as a grey hairline, and as a line on later ones.
    constexpr int kDpi = 600;
    printer.setResolution(kDpi);
    Show(NumberedPages(10));
    Choose({"すべて", "縦に8枚"}, true);
    ASSERT_THAT(Print(), testing::SizeIs(2));
    const kit::ScratchFolder pictures;
    kit::DrawPdfSheets(printer.outputFileName(), kDpi, ToQtPath(pictures / "sheet"));
    for (const QString sheet : {"sheet-1.png", "sheet-2.png"}) {
        QImageReader reader(ToQtPath(pictures / ToSjis(sheet)));
        // A sheet at this resolution is larger than Qt reads by default.
        reader.setAllocationLimit(0);
        const QImage image = reader.read().convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(image.isNull()) << sheet.toStdString();
        // The longest run of black across a row: a frame's top edge is as wide as its cell.
        int longest = 0;
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row = image.constScanLine(y);
            for (int x = 0, run = 0; x < image.width(); ++x) {
                run = row[x] < 64 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        EXPECT_GT(longest, image.width() / 3) << sheet.toStdString();
    }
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

TEST_F(Printing, TheJobGoesOnFromTheEventLoopOnceTheCommandHasReturned) {
    Show(NumberedPages(3));
    Choose({"すべて"});
    QEventLoop loop;
    bool ended = false;
    PrintNote(frame.get(), printer, *document, View().Note(), View().CurrentPage(), [&] {
        ended = true;
        loop.quit();
    });
    ASSERT_FALSE(ended);
    const QWidget* progress = QApplication::activeModalWidget();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), "印刷中・・・");
    // Other events come between two sheets, as the box's repaints do.
    int turns = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&turns] { ++turns; });
    clock.start(0);
    QTimer::singleShot(std::chrono::milliseconds(kit::kPatience), &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(ended);
    EXPECT_GE(turns, 3);
    EXPECT_THAT(kit::ReadPdfSheets(printer.outputFileName()), testing::SizeIs(3));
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

// Qt's PDF writer ends the program where it finds no memory for a page image; the job looks for the memory first. A
// writer that runs short all the same only logs it and leaves the image out, or lets an exception out.
TEST_F(Printing, APageImageWithoutTheMemoryToWriteItIsToldAndNothingIsSent) {
    const kit::PrintServer server({kit::PrintServer::Queue::Colour});
    server.Use();
    const std::unique_ptr<QPrinter> queue = desktop::OpenDefaultPrinter().printer;
    ASSERT_TRUE(queue);
    Show(NumberedPages(3));
    using Lack = kit::FailingWriter::Lack;
    for (const std::optional<Lack> inTheWriter :
         {std::optional<Lack>(), std::optional(Lack::Logged), std::optional(Lack::Thrown)}) {
        for (const int imagesWithMemory : {0, 2}) {
            SCOPED_TRACE(imagesWithMemory);
            SCOPED_TRACE(!inTheWriter                  ? "at the check"
                         : inTheWriter == Lack::Logged ? "logged by the writer"
                                                       : "thrown in the writer");
            Choose({"すべて"});
            dialogs.Answer("確認", "印刷ｼﾞｮﾌﾞを開始できませんでした。", "OK");
            if (inTheWriter) {
                const kit::FailingWriter shortOfMemory(*inTheWriter, imagesWithMemory);
                Print(queue.get());
                EXPECT_TRUE(shortOfMemory.Struck());
            } else {
                const kit::FailingMemory shortOfMemory(imagesWithMemory);
                Print(queue.get());
                EXPECT_TRUE(shortOfMemory.Struck());
            }
            EXPECT_TRUE(dialogs.IsDone());
            EXPECT_TRUE(server.PrinterOf(1).isEmpty()) << "a part of the note was sent";
        }
    }
    Choose({"すべて"});
    Print(queue.get());
    EXPECT_THAT(server.Sheets(1), testing::SizeIs(3));
}

TEST_F(Printing, RepeatStandsInBracketsThatComeAndGoWithIt) {
    for (const bool offered : {true, false}) {
        Configure(offered ? Sjis("[Viewer]\nPrintSamePageDsp=on\n") : Sjis());
        Show(NumberedPages(3));
        dialogs.Work(kPrintDialog, [offered](QWidget& dialog) {
            // Hidden, it is not among the controls.
            const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
            const auto found =
                std::find_if(boxes.begin(), boxes.end(), [](auto* box) { return box->text() == "くり返し"; });
            ASSERT_NE(found, boxes.end());
            QCheckBox& repeat = **found;
            std::vector<QLabel*> brackets;
            for (QLabel* label : dialog.findChildren<QLabel*>()) {
                if (label->text() == "(" || label->text() == ")") {
                    brackets.push_back(label);
                }
            }
            ASSERT_EQ(brackets.size(), 2u);
            if (offered) {
                kit::SaveScreenshot(dialog, "viewer-print-repeat");
            }
            const QRect box(repeat.mapTo(&dialog, QPoint()), repeat.size());
            for (const QLabel* bracket : brackets) {
                const QRect place(bracket->mapTo(&dialog, QPoint()), bracket->size());
                EXPECT_EQ(bracket->isVisible(), offered);
                if (offered) {
                    EXPECT_TRUE(bracket->text() == "(" ? place.right() <= box.left() : place.left() >= box.right());
                    EXPECT_LT(std::abs(place.center().y() - box.center().y()), box.height() / 2);
                }
            }
            Click(dialog, "えらぶ");
            EXPECT_FALSE(repeat.isEnabled());
            EXPECT_FALSE(brackets[0]->isEnabled() || brackets[1]->isEnabled());
            Click(dialog, "やめる");
        });
        EXPECT_THAT(Print(), testing::IsEmpty());
    }
}

TEST_F(Printing, FourToASheetNumberTheirPagesInTheMiddleOfTheGapBetweenTheRows) {
    Show(NumberedPages(4));
    const PrintSettings settings{
        .sheet = {.layout = SheetLayout::FourLandscape}, .range = PrintRange::AllPages, .lastPage = 3};
    constexpr int kDotsPerMetre = 11811;  // 300 dpi
    QImage sheet(3508, 2480, QImage::Format_RGB32);
    sheet.setDotsPerMeterX(kDotsPerMetre);
    sheet.setDotsPerMeterY(kDotsPerMetre);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    SheetPainter sheets(painter, View().Note(), settings,
                        View().Note().RenderOptions(document->settings.Drawing(), document->settings.fonts));
    sheets.PrintPage({0, 1, 2, 3});
    painter.end();
    const QRect upper = sheets.Cells()[0];
    const QRect lower = sheets.Cells()[2];
    int inkTop = lower.top();
    int inkBottom = upper.bottom();
    for (int y = upper.bottom() + 2; y < lower.top() - 1; ++y) {
        for (int x = upper.left() + 2; x < upper.right() - 1; ++x) {
            if (qGray(sheet.pixel(x, y)) < 128) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
        }
    }
    ASSERT_LT(inkTop, inkBottom) << "no page number between the rows";
    const int above = inkTop - upper.bottom();
    const int below = lower.top() - inkBottom;
    EXPECT_LE(std::abs(above - below), 8) << above << " above, " << below << " below the number";
}

desktop::SheetMeasures MeasuresOn(QSize paper) {
    return {.paper = paper, .bandLine = 83, .smallLine = 92, .boldLine = 117, .titleLine = 167};
}

TEST(SheetLayouts, CellsKeepThePagesShapeOnAnyPaperAndNeverOverlap) {
    using enum SheetLayout;
    for (const SheetLayout layout : {OneLandscape, FourLandscape, OnePortrait, TwoPortrait, EightPortrait}) {
        for (const QSize paper : {QSize(4800, 6800), QSize(6800, 4800), QSize(3000, 9000)}) {
            const std::vector<QRect> cells = LayOutCells({.sheet = {.layout = layout}}, MeasuresOn(paper));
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

// Figures worked out by hand from the viewer's own sizing of its cells, for A4 at 600 dots per inch. The first column
// keeps no side margin; the rows of narrow paper follow each other at the cells' own height.
TEST(SheetLayouts, CellsHaveTheViewersOwnSizesAndPlaces) {
    using enum SheetLayout;
    const QSize wide(6814, 4760);
    const QSize upright = wide.transposed();
    const struct {
        SheetLayout layout;
        QSize paper;
        PrintRange range;
        bool information;
        std::vector<QRect> cells;
    } cases[] = {
        {OneLandscape, wide, PrintRange::AllPages, true, {{60, 351, 6694, 4280}}},
        {OnePortrait, upright, PrintRange::AllPages, true, {{1, 1887, 4758, 3040}}},
        {FourLandscape,
         wide,
         PrintRange::AllPages,
         true,
         {{197, 498, 3007, 1923}, {3604, 498, 3007, 1923}, {197, 2587, 3007, 1923}, {3604, 2587, 3007, 1923}}},
        {FourLandscape,
         wide,
         PrintRange::CurrentPage,
         true,
         {{164, 332, 3073, 1965}, {3571, 332, 3073, 1965}, {164, 2546, 3073, 1965}, {3571, 2546, 3073, 1965}}},
        {TwoPortrait, upright, PrintRange::AllPages, true, {{73, 498, 4614, 2948}, {73, 3612, 4614, 2948}}},
        {EightPortrait,
         upright,
         PrintRange::AllPages,
         true,
         {{101, 498, 2177, 1391},
          {101, 2055, 2177, 1391},
          {101, 3612, 2177, 1391},
          {101, 5169, 2177, 1391},
          {2478, 498, 2177, 1391},
          {2478, 2055, 2177, 1391},
          {2478, 3612, 2177, 1391},
          {2478, 5169, 2177, 1391}}},
        {EightPortrait,
         upright,
         PrintRange::CurrentPage,
         false,
         {{4, 0, 2371, 1515},
          {4, 1764, 2371, 1515},
          {4, 3528, 2371, 1515},
          {4, 5292, 2371, 1515},
          {2381, 0, 2371, 1515},
          {2381, 1764, 2371, 1515},
          {2381, 3528, 2371, 1515},
          {2381, 5292, 2371, 1515}}},
        {EightPortrait,
         {2400, 6814},
         PrintRange::AllPages,
         true,
         {{3, 498, 1194, 762},
          {3, 1426, 1194, 762},
          {3, 2354, 1194, 762},
          {3, 3282, 1194, 762},
          {1200, 498, 1194, 762},
          {1200, 1426, 1194, 762},
          {1200, 2354, 1194, 762},
          {1200, 3282, 1194, 762}}},
    };
    for (const auto& [layout, paper, range, information, cells] : cases) {
        const PrintSettings settings{.sheet = {.layout = layout, .paperLargeEnough = information}, .range = range};
        EXPECT_EQ(LayOutCells(settings, MeasuresOn(paper)), cells)
            << "layout " << static_cast<int>(layout) << " on " << paper.width() << "x" << paper.height() << ", range "
            << static_cast<int>(range);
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
