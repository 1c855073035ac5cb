#include <gmock/gmock.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <latch>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "base/files.h"
#include "base/own_files.h"
#include "base/places.h"
#include "devices/print_controls.h"
#include "devices/print_login_box.h"
#include "devices/print_server.h"
#include "devices/printer.h"
#include "devices/qt_printing.h"
#include "kit/failing_memory.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/print_server.h"
#include "kit/qt/widgets.h"
#include "kit/run_of_its_own.h"
#include "pictures/qt_text.h"

namespace kuralim::desktop {
namespace {

using Queue = kit::PrintServer::Queue;

/// Qt's list of printers, which has no name of its own.
QComboBox& PrinterList(QWidget& dialog, const QString& printer) {
    for (QComboBox* list : dialog.findChildren<QComboBox*>()) {
        if (list->isVisible() && list->findText(printer) >= 0) {
            return *list;
        }
    }
    throw std::runtime_error("The dialog lists no printer " + printer.toStdString());
}

TEST(PrinterSetup, APrinterPickedThereGetsTheColoursItsQueueCanPrint) {
    // CUPS takes its server once for the whole program, so every run of the test shares this one, and its jobs.
    static const kit::PrintServer server({Queue::Grey, Queue::Colour, Queue::WithoutDriver, Queue::SampleColour});
    static int job = 0;
    server.Use();
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    PrinterRow row("プリンタ", *printer);
    row.show();

    // In turn from where the step before left it, each step picks a printer and answers the dialog.
    const struct {
        Queue picked;
        const char* answer;
        Queue printsOn;
    } steps[] = {
        {Queue::Colour, "決めた", Queue::Colour},
        {Queue::Grey, "決めた", Queue::Grey},
        {Queue::WithoutDriver, "決めた", Queue::WithoutDriver},
        {Queue::Grey, "やめる", Queue::WithoutDriver},
        {Queue::Grey, "決めた", Queue::Grey},
        {Queue::Colour, "やめる", Queue::Grey},
        {Queue::SampleColour, "決めた", Queue::SampleColour},
    };
    for (const auto& step : steps) {
        const QString picked = kit::PrintServer::NameOf(step.picked);
        const QString printsOn = kit::PrintServer::NameOf(step.printsOn);
        SCOPED_TRACE(QString("%1 %2 after job %3").arg(picked, step.answer).arg(job).toStdString());
        kit::DialogDriver dialogs;
        dialogs.Work("ﾌﾟﾘﾝﾀの設定", [&](QWidget& dialog) {
            QComboBox& list = PrinterList(dialog, picked);
            list.setCurrentIndex(list.findText(picked));
            kit::Click(dialog, step.answer);
        });
        kit::Click(row, "ﾌﾟﾘﾝﾀの設定");
        EXPECT_TRUE(dialogs.IsDone());
        EXPECT_EQ(kit::Control<QLineEdit>(row, "プリンタ").text().toStdString(), printsOn.toStdString());

        QPainter painter(printer.get());
        painter.fillRect(QRect(0, 0, 1200, 1200), QColor(220, 40, 40));
        painter.drawText(QPoint(100, 1400), "あか");
        ASSERT_TRUE(painter.end());
        ++job;
        EXPECT_EQ(server.PrinterOf(job).toStdString(), printsOn.toStdString());
        EXPECT_EQ(server.HasColour(job), step.printsOn != Queue::Grey);
    }
}

// Qt's setup shows a queue's make and model beside "タイプ:"; that of a queue without a driver, or of a class, is the
// print server's own. Each queue here names another, so that a label left as it was shows.
TEST(PrinterSetup, ShowsTheTypeOfTheQueuePicked) {
    const kit::PrintServer server({Queue::Colour, Queue::WithoutDriver, Queue::Grey, Queue::Class, Queue::OnA5});
    server.Use();
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    EXPECT_EQ(kit::PrintServer::ModelOf(Queue::WithoutDriver).toStdString(), qt_printing::kRawQueue);
    const Queue picks[] = {Queue::Grey, Queue::WithoutDriver, Queue::Colour, Queue::Class,
                           Queue::OnA5, Queue::WithoutDriver, Queue::Class,  Queue::Grey};
    // Each setup opens on the queue that the last one took, and shows its type before anything is picked.
    Queue taken = Queue::Colour;
    for (std::size_t first = 0; first < std::size(picks); first += 4) {
        DlgCommonPrintDlgC setup(*printer, nullptr);
        setup.show();
        auto* type = setup.findChild<QLabel*>("type");
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->text(), kit::PrintServer::ModelOf(taken));
        QComboBox& list = PrinterList(setup, kit::PrintServer::NameOf(Queue::Colour));
        for (std::size_t pick = first; pick < first + 4; ++pick) {
            taken = picks[pick];
            list.setCurrentIndex(list.findText(kit::PrintServer::NameOf(taken)));
            EXPECT_EQ(type->text(), kit::PrintServer::ModelOf(taken)) << kit::PrintServer::NameOf(taken).toStdString();
        }
        setup.accept();
    }
}

/// Whether a text reads as English: a word of Latin letters and nothing Japanese.
bool IsEnglish(const QString& text) {
    static const QRegularExpression word("[A-Za-z]{3,}");
    static const QRegularExpression japanese("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{FF66}-\\x{FF9F}]");
    return text.contains(word) && !text.contains(japanese);
}

/// The English texts that a dialog shows or would show once its tabs are opened, but for the names that the print
/// server and the printer's driver give: printers, papers and the printer's kind.
QStringList EnglishTexts(const QWidget& dialog) {
    QStringList english;
    const auto take = [&english](const QWidget& control, const QString& text) {
        if (IsEnglish(text)) {
            english << control.objectName() + ": " + text;
        }
    };
    for (const QWidget* control : dialog.findChildren<QWidget*>()) {
        if (control->objectName() == "printers" || control->objectName() == "pageSizeCombo" ||
            control->objectName() == "type") {
            continue;
        }
        take(*control, control->toolTip());
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            take(*control, label->text());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            take(*control, button->text());
        } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
            take(*control, group->title());
        } else if (const auto* tabs = qobject_cast<const QTabWidget*>(control)) {
            for (int tab = 0; tab < tabs->count(); ++tab) {
                take(*control, tabs->tabText(tab));
            }
        } else if (const auto* list = qobject_cast<const QComboBox*>(control)) {
            for (int item = 0; item < list->count(); ++item) {
                take(*control, list->itemText(item));
            }
        }
    }
    return english;
}

TEST(PrinterSetup, SpeaksJapaneseOnEveryTabAndInThePrintersProperties) {
    // A queue without a driver and one with a duplex unit, whose setup has the most to show.
    const kit::PrintServer server({Queue::WithoutDriver, Queue::SampleColour});
    server.Use();
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    PrinterRow row("プリンタ", *printer);
    row.show();
    kit::DialogDriver dialogs;
    dialogs.Work("ﾌﾟﾘﾝﾀの設定", [](QWidget& dialog) {
        EXPECT_EQ(EnglishTexts(dialog).join(" / ").toStdString(), "");
        dialog.findChild<QPushButton*>("properties")->click();
        kit::Click(dialog, "決めた");
    });
    dialogs.Work("プリンタのプロパティ", [](QWidget& dialog) {
        EXPECT_EQ(EnglishTexts(dialog).join(" / ").toStdString(), "");
        kit::Click(dialog, "OK");
    });
    kit::Click(row, "ﾌﾟﾘﾝﾀの設定");
    EXPECT_TRUE(dialogs.IsDone());
}

/// Prints sheets that read "1", "2", ...
void PrintNumberedSheets(QPrinter& printer, int sheets) {
    QPainter painter;
    ASSERT_TRUE(BeginJob(painter, printer));
    QFont large = painter.font();
    large.setPixelSize(printer.height() / 4);
    painter.setFont(large);
    for (int sheet = 1; sheet <= sheets; ++sheet) {
        if (sheet > 1) {
            ASSERT_TRUE(NewSheet(printer));
        }
        painter.drawText(QPoint(printer.width() / 3, printer.height() / 2), QString::number(sheet));
    }
    ASSERT_TRUE(EndJob(painter, printer));
}

TEST(PrinterSetup, TakesThePrinterAndItsPaperButNoChoiceOfPagesOrTheirOrder) {
    const kit::PrintServer server({Queue::Colour, Queue::OnA5});
    server.Use();
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    PrinterRow row("プリンタ", *printer);
    row.show();
    kit::DialogDriver dialogs;
    dialogs.Work("ﾌﾟﾘﾝﾀの設定", [](QWidget& dialog) {
        QComboBox& list = PrinterList(dialog, kit::PrintServer::NameOf(Queue::OnA5));
        list.setCurrentIndex(list.findText(kit::PrintServer::NameOf(Queue::OnA5)));
        // Left there, say, from a print of other programs; the dialog shows them, greyed.
        const auto named = [&dialog]<class Control>(const char* name) -> Control& {
            auto* control = dialog.findChild<Control*>(name);
            if (control == nullptr) {
                throw std::runtime_error(std::string("Qt's print dialog has no ") + name);
            }
            EXPECT_FALSE(control->isEnabled()) << name;
            return *control;
        };
        named.operator()<QRadioButton>("printRange").setChecked(true);
        named.operator()<QSpinBox>("to").setValue(1);
        named.operator()<QComboBox>("pageSetCombo").setCurrentIndex(2);
        named.operator()<QCheckBox>("reverse").setChecked(true);
        kit::Click(dialog, "決めた");
    });
    kit::Click(row, "ﾌﾟﾘﾝﾀの設定");
    ASSERT_TRUE(dialogs.IsDone());
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A5);

    PrintNumberedSheets(*printer, 3);
    EXPECT_EQ(server.PrinterOf(1).toStdString(), kit::PrintServer::NameOf(Queue::OnA5).toStdString());
    EXPECT_EQ(server.Sheets(1, "setup-choices"), QStringList({"1\n", "2\n", "3\n"}));
    for (const char* attribute : {"page-ranges", "page-set", "outputorder", "number-up"}) {
        EXPECT_FALSE(server.JobHasAttribute(1, attribute)) << attribute;
    }
}

TEST(PrinterSetup, LeavesThePrintableAreaAsTheDeviceHasItWhateverMarginsItsPropertiesSet) {
    const kit::PrintServer server({Queue::Colour});
    server.Use();
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    const QRect printable = printer->pageRect(QPrinter::DevicePixel).toRect();
    PrinterRow row("プリンタ", *printer);
    row.show();
    kit::DialogDriver dialogs;
    dialogs.Work("ﾌﾟﾘﾝﾀの設定", [](QWidget& dialog) {
        auto* properties = dialog.findChild<QPushButton*>("properties");
        ASSERT_NE(properties, nullptr);
        properties->click();
        kit::Click(dialog, "決めた");
    });
    dialogs.Work("プリンタのプロパティ", [](QWidget& dialog) {
        auto* top = dialog.findChild<QDoubleSpinBox*>("topMargin");
        ASSERT_NE(top, nullptr) << "Qt's printer properties have no top margin";
        auto* unit = dialog.findChild<QComboBox*>("unitCombo");
        ASSERT_NE(unit, nullptr);
        unit->setCurrentIndex(0);
        top->setValue(60);
        for (QDialogButtonBox* buttons : dialog.findChildren<QDialogButtonBox*>()) {
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
                ok->click();
            }
        }
    });
    kit::Click(row, "ﾌﾟﾘﾝﾀの設定");
    ASSERT_TRUE(dialogs.IsDone());
    EXPECT_EQ(printer->pageRect(QPrinter::DevicePixel).toRect(), printable);
}

TEST(DefaultPrinter, KeepsAtLeastTheMarginThatOfficePrintersLeaveUnprinted) {
    // A queue without a driver reports no margin at all; one with a driver keeps the wider ones of its description.
    for (const auto& [queue, margins] :
         {std::pair(Queue::WithoutDriver, QMarginsF(12, 12, 12, 12)), {Queue::Colour, QMarginsF(18, 36, 18, 36)}}) {
        SCOPED_TRACE(kit::PrintServer::NameOf(queue).toStdString());
        const kit::PrintServer server(queue);
        server.Use();
        const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
        ASSERT_TRUE(printer);
        EXPECT_EQ(printer->pageLayout().margins(QPageLayout::Point), margins);
        PrinterRow row("プリンタ", *printer);
        row.show();
        kit::DialogDriver dialogs;
        dialogs.Work("ﾌﾟﾘﾝﾀの設定", [](QWidget& dialog) { kit::Click(dialog, "決めた"); });
        kit::Click(row, "ﾌﾟﾘﾝﾀの設定");
        ASSERT_TRUE(dialogs.IsDone());
        EXPECT_EQ(printer->pageLayout().margins(QPageLayout::Point), margins);
        printer->setPageOrientation(QPageLayout::Landscape);
        const QRect sheet = printer->paperRect(QPrinter::Point).toRect();
        const QRect printed = printer->pageRect(QPrinter::Point).toRect();
        EXPECT_GE(printed.left(), 12);
        EXPECT_GE(printed.top(), 12);
        EXPECT_LE(printed.right(), sheet.right() - 12);
        EXPECT_LE(printed.bottom(), sheet.bottom() - 12);
    }
}

TEST(DefaultPrinter, PrintsOnThePaperOfItsQueue) {
    for (const auto& [queue, paper] : {std::pair(Queue::OnA5, QPageSize::A5),
                                       {Queue::OnLetter, QPageSize::Letter},
                                       {Queue::Colour, QPageSize::A4}}) {
        const kit::PrintServer server({queue, Queue::Grey});
        server.Use();
        const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
        ASSERT_TRUE(printer);
        EXPECT_EQ(printer->pageLayout().pageSize().id(), paper) << kit::PrintServer::NameOf(queue).toStdString();
    }
}

// CUPS would name the document by the file that it was written to.
TEST(DefaultPrinter, NamesTheJobsDocumentAsTheJob) {
    const kit::PrintServer server({Queue::Colour});
    server.Use();
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    printer->setDocName("あさがおの観察");
    PrintNumberedSheets(*printer, 2);
    EXPECT_EQ(server.DocumentOf(1).toStdString(), "あさがおの観察");
    EXPECT_EQ(server.Sheets(1), QStringList({"1\n", "2\n"}));
}

TEST(DefaultPrinter, IsNoneWhenNoQueueIsTheDefault) {
    const kit::PrintServer server({Queue::Colour, Queue::Grey}, kit::PrintServer::Default::None);
    server.Use();
    const OpenedPrinter opened = OpenDefaultPrinter();
    EXPECT_EQ(opened.printer, nullptr);
    EXPECT_EQ(opened.trouble, PrinterTrouble::NoDefault);
}

TEST(DefaultPrinter, AServerThatDoesNotAnswerHoldsEachStepForOneDeadline) {
    kit::PrintServer server({Queue::Colour});
    server.Use();
    std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    PrinterRow row("プリンタ", *printer);
    row.show();
    server.Freeze();

    // Windows go on painting meanwhile.
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
    clock.start(100);
    // Qt alone waits minutes for such a server, and asks it again and again; each of these waits once.
    int deadlines = PrintServerDeadlinesReached();
    EXPECT_EQ(OpenDefaultPrinter().trouble, PrinterTrouble::NoAnswer);
    EXPECT_EQ(PrintServerDeadlinesReached(), ++deadlines);
    EXPECT_GT(ticks, 5);
    QPainter painter;
    EXPECT_FALSE(BeginJob(painter, *printer));
    EXPECT_EQ(PrintServerDeadlinesReached(), ++deadlines);
    kit::DialogDriver dialogs;
    dialogs.Answer("確認", "ﾌﾟﾘﾝﾀから応答がありません。", "OK");
    kit::Click(row, "ﾌﾟﾘﾝﾀの設定");
    EXPECT_TRUE(dialogs.IsDone()) << "Qt's dialog would wait for the server";
    EXPECT_EQ(PrintServerDeadlinesReached(), ++deadlines);
    EXPECT_EQ(kPrintServerPatience, std::chrono::milliseconds(4000));

    server.GoOn();
    const OpenedPrinter opened = OpenDefaultPrinter();
    ASSERT_TRUE(opened.printer);
    PrintNumberedSheets(*opened.printer, 1);
    EXPECT_EQ(server.Sheets(1), QStringList({"1\n"}));
    EXPECT_EQ(PrintServerDeadlinesReached(), deadlines);
}

TEST(DefaultPrinter, AServerThatStopsAnsweringAfterItsCheckHoldsEachStepForOneDeadline) {
    // Once the check has answered, Qt asks the server itself on the window thread: for the job it sends and for the
    // printers that its setup dialog lists. Left to itself, it waits a minute for each answer, and CUPS asks again.
    kit::PrintServer server({Queue::Colour, Queue::Grey});
    server.Use();
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    QPainter painter;
    ASSERT_TRUE(BeginJob(painter, *printer));
    painter.drawText(QPoint(100, 100), "1");
    server.Freeze();
    // The document is written on the window thread, and the job goes to the server on a worker: windows go on
    // painting meanwhile.
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
    clock.start(100);
    QElapsedTimer waited;
    waited.start();
    int deadlines = PrintServerDeadlinesReached();
    EXPECT_FALSE(EndJob(painter, *printer));
    const qint64 ended = waited.restart();
    // Once for the whole job, though CUPS asks again after it has given up, and asks for the queue as well.
    EXPECT_EQ(PrintServerDeadlinesReached(), ++deadlines);
    EXPECT_GE(ended, kPrintServerPatience.count()) << "the server was to be silent";
    EXPECT_TRUE(PrintServerWentSilent());
    EXPECT_GT(ticks, ended / 100 / 2);
    clock.stop();
    EXPECT_THAT(ListFiles(TempFolder(), "PRN*"), testing::IsEmpty()) << "the job's document stays behind";

    server.GoOn();
    ASSERT_EQ(AskPrintServer(), PrintServerAnswer::Yes);
    server.Freeze();
    QPrinterInfo::availablePrinterNames();
    EXPECT_EQ(PrintServerDeadlinesReached(), ++deadlines);
    // Once the server has let one request go unanswered, Qt's next ones do not wait for it.
    QPrinterInfo::availablePrinterNames();
    SavedPaper(kit::PrintServer::NameOf(Queue::Grey));
    EXPECT_EQ(PrintServerDeadlinesReached(), deadlines);

    // The server that answers again gets the whole wait, and the job.
    server.GoOn();
    PrintNumberedSheets(*OpenDefaultPrinter().printer, 1);
    EXPECT_EQ(server.Sheets(1), QStringList({"1\n"}));
    EXPECT_FALSE(PrintServerWentSilent());
}

TEST(DefaultPrinter, AJobWhoseDocumentDoesNotFitOnTheDiskIsToldAsNotPrinted) {
    kit::PrintServer server({Queue::Colour});
    server.Use();
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    QPainter painter;
    ASSERT_TRUE(BeginJob(painter, *printer));
    painter.drawText(QPoint(100, 100), "満杯のディスク");
    const std::vector<FileInfo> documents = ListFiles(TempFolder(), "PRN*");
    ASSERT_EQ(documents.size(), 1U);
    struct stat about {};
    ASSERT_EQ(::stat(documents[0].path.Native().c_str(), &about), 0);
    EXPECT_EQ(about.st_mode & 0777, 0600U) << "others may read the document";
    // A disk that fills up as the document is written: no file of this process grows past a kilobyte meanwhile.
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit full = before;
    full.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    const bool printed = EndJob(painter, *printer);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, ignored);
    EXPECT_FALSE(printed);
    EXPECT_TRUE(server.PrinterOf(1).isEmpty()) << "the queue was sent a part of the document";
    EXPECT_THAT(ListFiles(TempFolder(), "PRN*"), testing::IsEmpty()) << "the job's document stays behind";

    // With room on the disk the job goes as before.
    PrintNumberedSheets(*OpenDefaultPrinter().printer, 1);
    EXPECT_EQ(server.Sheets(1), QStringList({"1\n"}));
}

TEST(PrinterSetup, AQueuePickedOrTheSetupAnsweredWhileTheServerIsSilentIsToldAfterOneDeadline) {
    // Qt asks the server for a queue's driver on the window thread: as the queue is picked, which points the printer
    // at it, and again as the setup is answered or cancelled, for the printer picked or the one it was.
    const struct {
        bool silentBeforePick;
        /// Null where the pick alone is told.
        const char* answer;
    } cases[] = {{true, nullptr}, {false, "決めた"}, {false, "やめる"}};
    for (const auto& [silentBeforePick, answer] : cases) {
        SCOPED_TRACE(answer != nullptr ? answer : "picked");
        kit::PrintServer server({Queue::Colour, Queue::Grey});
        server.Use();
        const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
        ASSERT_TRUE(printer);
        PrinterRow row("プリンタ", *printer);
        row.show();
        int deadlines = 0;
        int told = -1;
        const auto fallSilent = [&] {
            server.Freeze();
            deadlines = PrintServerDeadlinesReached();
        };
        kit::DialogDriver dialogs;
        dialogs.Work("ﾌﾟﾘﾝﾀの設定", [&](QWidget& dialog) {
            QComboBox& list = PrinterList(dialog, kit::PrintServer::NameOf(Queue::Grey));
            if (silentBeforePick) {
                fallSilent();
            }
            list.setCurrentIndex(list.findText(kit::PrintServer::NameOf(Queue::Grey)));
            if (!silentBeforePick) {
                fallSilent();
                kit::Click(dialog, answer);
            }
        });
        dialogs.Work("確認", [&](QWidget& box) {
            QStringList texts;
            for (const QLabel* label : box.findChildren<QLabel*>()) {
                texts << label->text();
            }
            EXPECT_THAT(texts.join('\n').toStdString(), testing::HasSubstr("ﾌﾟﾘﾝﾀから応答がありません。"));
            told = PrintServerDeadlinesReached() - deadlines;
            kit::Click(box, "OK");
        });
        kit::Click(row, "ﾌﾟﾘﾝﾀの設定");
        EXPECT_TRUE(dialogs.IsDone());
        // One question, or one request of Qt's, waited for the server; the setup then closes asking nothing more.
        EXPECT_EQ(told, 1);
        EXPECT_EQ(PrintServerDeadlinesReached() - deadlines, 1);
        server.GoOn();
        if (silentBeforePick) {
            EXPECT_EQ(printer->printerName().toStdString(), kit::PrintServer::NameOf(Queue::Colour).toStdString());
        }
        // Once picked, only the server could point the printer back: the row names the one it prints on.
        EXPECT_EQ(kit::Control<QLineEdit>(row, "プリンタ").text().toStdString(), printer->printerName().toStdString());
    }
}

TEST(PrinterSetup, AnAnswerAfterQtsRequestsForThePickWentUnansweredIsToldAtOnce) {
    // The server fell silent while Qt asked it about the queue just picked, which held the window seconds already.
    kit::PrintServer server({Queue::Colour, Queue::Grey});
    server.Use();
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    PrinterRow row("プリンタ", *printer);
    row.show();
    int deadlines = 0;
    int told = -1;
    kit::DialogDriver dialogs;
    dialogs.Work("ﾌﾟﾘﾝﾀの設定", [&](QWidget& dialog) {
        QComboBox& list = PrinterList(dialog, kit::PrintServer::NameOf(Queue::Grey));
        list.setCurrentIndex(list.findText(kit::PrintServer::NameOf(Queue::Grey)));
        server.Freeze();
        // Stands in for a request of Qt's on the window thread that goes unanswered.
        SavedPaper(kit::PrintServer::NameOf(Queue::Grey));
        ASSERT_TRUE(PrintServerWentSilent());
        deadlines = PrintServerDeadlinesReached();
        kit::Click(dialog, "決めた");
    });
    dialogs.Work("確認", [&](QWidget& box) {
        told = PrintServerDeadlinesReached() - deadlines;
        kit::Click(box, "OK");
    });
    kit::Click(row, "ﾌﾟﾘﾝﾀの設定");
    server.GoOn();
    EXPECT_TRUE(dialogs.IsDone());
    // Asking again would have held the window as long once more.
    EXPECT_EQ(told, 0);
}

TEST(PrintServerLogin, IsAskedInTheProgramsOwnBoxInItsWordingAndAJobDeclinedThereIsNotPrinted) {
    const kit::PrintServer server(Queue::Guarded);
    server.Use();
    std::unique_ptr<QPrinter> printer;
    {
        // Qt asks the server for the printer's driver on the window thread; a queue that wants a login for it too
        // has it asked in the same box.
        kit::DialogDriver dialogs;
        dialogs.Work("ﾌﾟﾘﾝﾀのﾊﾟｽﾜｰﾄﾞ", [&](QWidget& box) {
            EXPECT_THAT(kit::VisibleText(box).toStdString(), testing::HasSubstr("ﾌﾟﾘﾝﾀ「kyoshitsu-guarded」で印刷"));
            kit::Click(box, "やめる");
        });
        printer = OpenDefaultPrinter().printer;
        ASSERT_TRUE(printer);
        EXPECT_TRUE(dialogs.IsDone());
    }
    const struct {
        PrintWording wording;
        const char* asked;
        const char* refused;
        const char* user;
        const char* answer;
        /// How long the user takes to answer: the deadline is for the window to take the question, not for the user.
        std::chrono::milliseconds thinking;
    } cases[] = {{PrintWording::Kanji, "で印刷するには、ﾕｰｻﾞｰ名とﾊﾟｽﾜｰﾄﾞが必要です。", "ﾕｰｻﾞｰ名かﾊﾟｽﾜｰﾄﾞがちがいます。",
                  "ﾕｰｻﾞｰ名", "決めた", std::chrono::milliseconds(0)},
                 {PrintWording::Kana, "で いんさつするには、なまえと ﾊﾟｽﾜｰﾄﾞが いります。",
                  "なまえか ﾊﾟｽﾜｰﾄﾞが ちがいます。", "なまえ", "きめた", 2 * kPrintServerPatience}};
    for (const auto& words : cases) {
        SCOPED_TRACE(words.answer);
        WordPrintLoginIn(words.wording);
        kit::DialogDriver dialogs;
        // The server refuses any login: none of this machine's users has a password that a test knows.
        dialogs.Work("ﾌﾟﾘﾝﾀのﾊﾟｽﾜｰﾄﾞ", [&](QWidget& box) {
            const QString text = kit::VisibleText(box);
            EXPECT_THAT(text.toStdString(), testing::HasSubstr("「kyoshitsu-guarded」" + std::string(words.asked)));
            EXPECT_FALSE(kit::Control<QLineEdit>(box, words.user).text().isEmpty()) << "the user is not filled in";
            kit::Enter(box, words.user, "taro");
            QTest::qWait(static_cast<int>(words.thinking.count()));
            kit::Enter(box, "ﾊﾟｽﾜｰﾄﾞ", "hanako");
            kit::Click(box, words.answer);
        });
        dialogs.Work("ﾌﾟﾘﾝﾀのﾊﾟｽﾜｰﾄﾞ", [&](QWidget& box) {
            EXPECT_THAT(kit::VisibleText(box).toStdString(), testing::HasSubstr(words.refused));
            EXPECT_EQ(kit::Control<QLineEdit>(box, words.user).text().toStdString(), "taro");
            kit::Click(box, "やめる");
        });
        QPainter painter;
        ASSERT_TRUE(BeginJob(painter, *printer));
        painter.drawText(QPoint(100, 100), "1");
        EXPECT_FALSE(EndJob(painter, *printer));
        EXPECT_TRUE(dialogs.IsDone());
        EXPECT_FALSE(PrintServerWentSilent());
    }
    WordPrintLoginIn(PrintWording::Kanji);
}

// A run of the programs remembers the logins given and declined in it: those tests run in a run of their own.
using kit::InARunOfItsOwn;
using kit::InARunShortOfAddressSpace;

/// Qt's printing opens a connection for each request, and CUPS asks for each one's login; the server counts each
/// password that it refuses.
void AsksOnceForTheWholeRun() {
    const kit::PrintServer server(Queue::Guarded);
    server.Use();
    std::unique_ptr<QPrinter> printer;
    // Asked as Qt first asks for the queue, or at the first job where the queue has been declined before in the run.
    kit::DialogDriver dialogs;
    dialogs.LetBe("ﾌﾟﾘﾝﾀの設定");
    dialogs.Work("ﾌﾟﾘﾝﾀのﾊﾟｽﾜｰﾄﾞ", [&](QWidget& box) {
        kit::Enter(box, "ﾕｰｻﾞｰ名", "jiro");
        kit::Enter(box, "ﾊﾟｽﾜｰﾄﾞ", "momo");
        kit::Click(box, "決めた");
    });
    dialogs.Work("ﾌﾟﾘﾝﾀのﾊﾟｽﾜｰﾄﾞ", [&](QWidget& box) {
        EXPECT_THAT(kit::VisibleText(box).toStdString(), testing::HasSubstr("ﾕｰｻﾞｰ名かﾊﾟｽﾜｰﾄﾞがちがいます。"));
        EXPECT_EQ(kit::Control<QLineEdit>(box, "ﾕｰｻﾞｰ名").text().toStdString(), "jiro");
        kit::Enter(box, "ﾊﾟｽﾜｰﾄﾞ", kit::PrintServer::kGuardedPassword);
        kit::SaveScreenshot(box, "print-password");
        kit::Click(box, "決めた");
    });
    printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    // The setup answered twice, and two jobs: no box more.
    PrinterRow row("プリンタ", *printer);
    row.show();
    kit::DialogDriver setups;
    setups.LetBe("ﾌﾟﾘﾝﾀのﾊﾟｽﾜｰﾄﾞ");
    for (int setup = 0; setup < 2; ++setup) {
        setups.Work("ﾌﾟﾘﾝﾀの設定", [](QWidget& dialog) { kit::Click(dialog, "決めた"); });
        kit::Click(row, "ﾌﾟﾘﾝﾀの設定");
    }
    PrintNumberedSheets(*printer, 1);
    PrintNumberedSheets(*printer, 2);
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_TRUE(setups.IsDone());
    EXPECT_EQ(server.Sheets(1), QStringList({"1\n"}));
    EXPECT_EQ(server.Sheets(2), QStringList({"1\n", "2\n"}));
    EXPECT_EQ(server.RefusedLogins(), 1);
}

// Qt fetches the queue's driver again for each look at the printer: every fetch takes the login given.
TEST(PrintServerLogin, IsAskedOnceForTheWholeRunAndAWrongPasswordIsTriedOnce) {
    InARunOfItsOwn(AsksOnceForTheWholeRun);
}

/// The password given is checked with the server as the box closes, while the server is silent for a moment: the
/// window thread runs meanwhile, as its timers show, and the server's refusal is told.
void ChecksAPasswordWithoutHoldingTheWindow() {
    kit::PrintServer server(Queue::Guarded);
    server.Use();
    const int deadlinesBefore = PrintServerDeadlinesReached();
    // Goes on well within a deadline, but only if the window thread still runs its timers while the check waits.
    QTimer goOn;
    goOn.setSingleShot(true);
    goOn.setInterval(static_cast<int>(kPrintServerPatience.count() / 4));
    bool wentOn = false;
    QObject::connect(&goOn, &QTimer::timeout, [&] {
        wentOn = true;
        server.GoOn();
    });
    kit::DialogDriver dialogs;
    dialogs.Work("ﾌﾟﾘﾝﾀのﾊﾟｽﾜｰﾄﾞ", [&](QWidget& box) {
        kit::Enter(box, "ﾕｰｻﾞｰ名", "jiro");
        kit::Enter(box, "ﾊﾟｽﾜｰﾄﾞ", "momo");
        server.Freeze();
        goOn.start();
        kit::Click(box, "決めた");
    });
    dialogs.Work("ﾌﾟﾘﾝﾀのﾊﾟｽﾜｰﾄﾞ", [&](QWidget& box) {
        EXPECT_THAT(kit::VisibleText(box).toStdString(), testing::HasSubstr("ﾕｰｻﾞｰ名かﾊﾟｽﾜｰﾄﾞがちがいます。"));
        kit::Click(box, "やめる");
    });
    (void)OpenDefaultPrinter();
    if (!wentOn) {
        server.GoOn();
    }
    EXPECT_EQ(PrintServerDeadlinesReached(), deadlinesBefore) << "the window thread waited out the check";
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_EQ(server.RefusedLogins(), 1);
}

TEST(PrintServerLogin, AServerSlowToCheckThePasswordHoldsNoWindow) {
    InARunOfItsOwn(ChecksAPasswordWithoutHoldingTheWindow);
}

/// A page of a photograph, whose pixels compress least, large enough that the writer's buffers for its samples come
/// from blocks of their own, which take address space as they are allocated.
QImage PhotographPage() {
    QImage image(4200, 2700, QImage::Format_RGB32);
    std::minstd_rand noise(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::generate(line, line + image.width(), [&noise] { return static_cast<QRgb>(noise()); });
    }
    return image;
}

std::size_t PixelsOf(const QImage& image) {
    return static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height());
}

/// How a page image went into a job, in a child whose address space ran short after the check before the image.
enum Outcome {
    /// Qt's writer took it in whole, and the job was sent.
    kPrinted = 0,
    /// Told as a lack of memory, where the writer logged one as it left the image out.
    kToldWhereLogged = 10,
    /// Told as a lack of memory, where an allocation of the writer failed by an exception.
    kToldWhereThrown = 11,
    /// Sent without the image, as the writer left it out.
    kSentWithAHole = 12,
    kOtherwise = 13,
    /// Told only as the job ended, where the writer had logged its lack as it took the image in.
    kToldLate = 14,
};

bool writerLogged = false;
/// What a handler of another part of the program, installed before the job, found.
QtMessageHandler foundBeneath = nullptr;

enum class AroundTheJob {
    Nothing,
    /// The logging rules keep Qt's warnings out.
    WarningsOff,
    /// A handler installed before the job is taken out as it begins.
    AHandlerTakenOut,
};

/// Draws `page` into a job to a file in a child, with `room` bytes of address space beyond what the child takes as
/// the image goes in.
int OutcomeOfDrawing(QPrinter& printer, const QImage& page, std::size_t room, AroundTheJob around) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (around == AroundTheJob::WarningsOff) {
            QLoggingCategory::setFilterRules("default.warning=false");
        }
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            writerLogged = writerLogged || message.startsWith("qCompress");
        });
        if (around == AroundTheJob::AHandlerTakenOut) {
            foundBeneath = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context,
                                                     const QString& message) { foundBeneath(type, context, message); });
        }
        QPainter painter;
        if (!BeginJob(painter, printer) || !HasMemoryForImage(page)) {
            ::_exit(kOtherwise);
        }
        if (around == AroundTheJob::AHandlerTakenOut) {
            qInstallMessageHandler(foundBeneath);
        }
        painter.setRenderHint(QPainter::LosslessImageRendering);
        bool drawn = false;
        {
            const kit::ShortAddressSpace shortOfMemory(room);
            drawn = DrawPageImage(painter, QRect(QPoint(), page.size()), page);
        }
        if (drawn && writerLogged) {
            ::_exit(kToldLate);
        }
        if (drawn && EndJob(painter, printer)) {
            // The samples compress not at all.
            const auto samples = static_cast<qint64>(PixelsOf(page) * 3);
            ::_exit(QFileInfo(printer.outputFileName()).size() > samples ? kPrinted : kSentWithAHole);
        }
        if (!drawn) {
            AbandonJob(printer, painter);
        }
        ::_exit(LastJobTrouble() != JobTrouble::NoMemory ? kOtherwise
                : writerLogged                           ? kToldWhereLogged
                                                         : kToldWhereThrown);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

/// Qt's writer takes the image's samples first, and then compresses them into a buffer that grows in steps: where
/// the memory ends as it begins the buffer, it only logs the lack and writes the image empty; where it ends anywhere
/// else, an exception leaves the writer. Each is told, at each bound of a range around the first buffer, in a child;
/// and where the logging rules keep Qt's warnings out, at the bounds where the writer logged.
void TellsAPageImageThatTheWriterLacksMemoryFor() {
    const kit::ScratchFolder folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(600);
    printer.setOutputFileName(ToQtPath(folder / "JOB.pdf"));
    const QImage page = PhotographPage();
    std::map<int, int> outcomes;
    std::vector<std::size_t> loggedAt;
    for (std::size_t sixteenths = 13 * 8; sixteenths <= 17 * 8; ++sixteenths) {
        const std::size_t room = PixelsOf(page) * sixteenths / 16;
        const int outcome = OutcomeOfDrawing(printer, page, room, AroundTheJob::Nothing);
        ++outcomes[outcome];
        if (outcome == kToldWhereLogged) {
            loggedAt.push_back(room);
        }
    }
    EXPECT_GT(outcomes[kToldWhereLogged], 0) << "the writer never logged a lack of memory";
    EXPECT_GT(outcomes[kToldWhereThrown], 0);
    for (const std::size_t room : loggedAt) {
        const int warningsOff = OutcomeOfDrawing(printer, page, room, AroundTheJob::WarningsOff);
        ++outcomes[warningsOff == kToldWhereThrown ? kToldWhereThrown : kOtherwise];
        // The watch goes back in the way of the writer's messages as the image goes in.
        EXPECT_EQ(OutcomeOfDrawing(printer, page, room, AroundTheJob::AHandlerTakenOut), kToldWhereLogged) << room;
    }
    outcomes.erase(kToldWhereLogged);
    outcomes.erase(kToldWhereThrown);
    outcomes.erase(kPrinted);
    EXPECT_THAT(outcomes, testing::IsEmpty())
        << "sent with a hole (12), told only at the end (14), or otherwise (13, or a signal)";
}

TEST(DefaultPrinter, APageImageThatTheWriterRunsShortOfMemoryForIsToldAsALackOfMemory) {
    InARunShortOfAddressSpace(TellsAPageImageThatTheWriterLacksMemoryFor);
}

/// The job on a queue whose writer ran short as a page image went in: nothing of it is sent.
void SendsNothingOfAJobWhoseWriterRanShort() {
    const kit::PrintServer server({Queue::Colour});
    server.Use();
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    const QImage page = PhotographPage();
    QPainter painter;
    ASSERT_TRUE(BeginJob(painter, *printer));
    painter.setRenderHint(QPainter::LosslessImageRendering);
    ASSERT_TRUE(HasMemoryForImage(page));
    bool drawn = true;
    {
        // Less than the samples take.
        const kit::ShortAddressSpace shortOfMemory(PixelsOf(page) * 2);
        drawn = DrawPageImage(painter, QRect(QPoint(), page.size()), page);
    }
    EXPECT_FALSE(drawn);
    EXPECT_EQ(LastJobTrouble(), JobTrouble::NoMemory);
    AbandonJob(*printer, painter);
    EXPECT_THAT(ListFiles(TempFolder(), "PRN*"), testing::IsEmpty()) << "the job's document stays behind";
    // The next job's writer has the memory.
    PrintNumberedSheets(*printer, 1);
    EXPECT_EQ(server.Sheets(1), QStringList({"1\n"}));
}

TEST(DefaultPrinter, AJobWhoseWriterRanShortOfMemoryLeavesNothingAndTheNextIsPrinted) {
    InARunShortOfAddressSpace(SendsNothingOfAJobWhoseWriterRanShort);
}

/// After the first job of a run was given up for a lack of memory: nothing of it was sent or left in TEMP, and with the
/// memory back the same printer prints.
void ExpectNothingSentAndTheNextPrinted(const kit::PrintServer& server, QPrinter& printer) {
    EXPECT_TRUE(server.PrinterOf(1).isEmpty()) << "the job was sent";
    EXPECT_THAT(ListFiles(TempFolder(), "PRN*"), testing::IsEmpty()) << "the job's document stays behind";
    PrintNumberedSheets(printer, 1);
    EXPECT_EQ(server.Sheets(1), QStringList({"1\n"}));
}

// Qt's writer ends the program where it finds no memory to write out the sheet before the next.
TEST(DefaultPrinter, ANextSheetWithoutTheMemoryToWriteTheOneBeforeIsToldAsALackOfMemoryAndNothingIsSent) {
    const kit::PrintServer server({Queue::Colour});
    server.Use();
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    QPainter painter;
    ASSERT_TRUE(BeginJob(painter, *printer));
    painter.drawText(QPoint(100, 100), "1");
    bool next = true;
    {
        const kit::FailingMemory shortOfMemory;
        next = NewSheet(*printer);
        EXPECT_TRUE(shortOfMemory.Struck());
    }
    EXPECT_FALSE(next);
    EXPECT_EQ(LastJobTrouble(), JobTrouble::NoMemory);
    AbandonJob(*printer, painter);
    EXPECT_TRUE(server.PrinterOf(1).isEmpty()) << "the job was sent";
    EXPECT_THAT(ListFiles(TempFolder(), "PRN*"), testing::IsEmpty()) << "the job's document stays behind";
    // With the memory back, the next job goes on to its second sheet.
    PrintNumberedSheets(*printer, 2);
    EXPECT_EQ(server.Sheets(1), QStringList({"1\n", "2\n"}));
}

// The print server is asked on a thread of its own, which a program short of address space cannot start.
TEST(DefaultPrinter, AJobBegunWithoutTheMemoryToWriteASheetIsToldAsALackOfMemoryAndNothingIsSent) {
    const kit::PrintServer server({Queue::Colour});
    server.Use();
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    QPainter painter;
    bool begun = true;
    {
        const kit::FailingMemory shortOfMemory;
        begun = BeginJob(painter, *printer);
        EXPECT_TRUE(shortOfMemory.Struck());
    }
    EXPECT_FALSE(begun);
    EXPECT_FALSE(painter.isActive());
    EXPECT_EQ(LastJobTrouble(), JobTrouble::NoMemory);
    ExpectNothingSentAndTheNextPrinted(server, *printer);
}

/// A job to a queue, ended with room to write its document but not for the thread that sends it, whose start throws.
void TellsAJobWithoutRoomForItsSenderAsALackOfMemory() {
    const kit::PrintServer server({Queue::Colour});
    server.Use();
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    QPainter painter;
    ASSERT_TRUE(BeginJob(painter, *printer));
    painter.drawText(QPoint(100, 100), "1");
    bool sent = true;
    {
        // The C library keeps the stacks of threads that have ended for the next ones: these take them all.
        std::latch ended(1);
        std::vector<std::jthread> holders;
        for (int holder = 0; holder < 16; ++holder) {
            holders.emplace_back([&ended] { ended.wait(); });
        }
        const struct Release {
            std::latch& ended;
            ~Release() { ended.count_down(); }
        } release{ended};
        // A new thread's stack takes 8 MB.
        const kit::ShortAddressSpace shortOfMemory(std::size_t{4} << 20);
        sent = EndJob(painter, *printer);
    }
    EXPECT_FALSE(sent);
    EXPECT_EQ(LastJobTrouble(), JobTrouble::NoMemory);
    ExpectNothingSentAndTheNextPrinted(server, *printer);
}

TEST(DefaultPrinter, AJobEndedWithoutRoomForTheThreadThatSendsItIsToldAsALackOfMemoryAndNothingIsSent) {
    InARunShortOfAddressSpace(TellsAJobWithoutRoomForItsSenderAsALackOfMemory);
}

// CUPS finds no printer at all where it cannot allocate, which read as none being the default. Memory is looked for
// before the printer, and again where none was found; the looks that find none are counted from the first.
TEST(DefaultPrinter, ALackOfMemoryAsThePrinterIsLookedForIsToldAsSuch) {
    const struct {
        kit::PrintServer::Default choice;
        int looksFound;
        PrinterTrouble trouble;
    } cases[] = {
        {kit::PrintServer::Default::First, 0, PrinterTrouble::NoMemory},
        {kit::PrintServer::Default::None, 0, PrinterTrouble::NoMemory},
        {kit::PrintServer::Default::None, 1, PrinterTrouble::NoMemory},
        {kit::PrintServer::Default::None, 2, PrinterTrouble::NoDefault},
        {kit::PrintServer::Default::First, 1, PrinterTrouble::None},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(testing::Message() << "default " << static_cast<int>(each.choice) << ", " << each.looksFound
                                        << " looks found memory");
        const kit::PrintServer server({Queue::Colour}, each.choice);
        server.Use();
        OpenedPrinter opened;
        {
            const kit::FailingMemory shortOfMemory(each.looksFound);
            opened = OpenDefaultPrinter();
        }
        EXPECT_EQ(opened.trouble, each.trouble);
        EXPECT_EQ(opened.printer != nullptr, each.trouble == PrinterTrouble::None);
    }
}

// Qt's printing throws where an allocation of its own fails. Each allocation of the printer's lookup and setup, after
// the print server has answered, fails in turn.
TEST(DefaultPrinter, ALackOfMemoryAtAnyStepOfFindingAndSettingUpThePrinterIsToldAsSuch) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer allocates in its own way";
    }
    const kit::PrintServer server({Queue::Colour});
    server.Use();
    // Qt's printing and the relay to the server have started.
    ASSERT_TRUE(OpenDefaultPrinter().printer);
    int asking = 0;
    {
        const kit::FailingAllocations counting(std::numeric_limits<int>::max());
        ASSERT_EQ(AskPrintServer(), PrintServerAnswer::Yes);
        asking = counting.Allocated();
    }
    constexpr int kMostSteps = 10'000;
    for (int after = asking; after < asking + kMostSteps; ++after) {
        SCOPED_TRACE(after);
        OpenedPrinter opened;
        bool struck = false;
        {
            const kit::FailingAllocations failing(after, 1);
            opened = OpenDefaultPrinter();
            struck = failing.Struck();
        }
        if (!struck) {
            EXPECT_GT(after, asking) << "nothing allocated";
            ASSERT_TRUE(opened.printer);
            ExpectNothingSentAndTheNextPrinted(server, *opened.printer);
            return;
        }
        EXPECT_EQ(opened.trouble, PrinterTrouble::NoMemory);
        EXPECT_FALSE(opened.printer);
    }
    ADD_FAILURE() << "no end to the allocations";
}

/// The allocations of the calling thread that `step` makes.
template <typename Step>
int AllocationsOf(Step step) {
    const kit::FailingAllocations counting(std::numeric_limits<int>::max());
    step();
    return counting.Allocated();
}

// Each allocation of a job's beginning, after the print server has answered and the job's file is made, fails in turn,
// each on a printer of its own. Qt's engine throws where an allocation of its own fails, having begun or not, and one
// that threw midway is of no further use and ends the program as its printer goes: the printers are kept.
TEST(DefaultPrinter, AJobThatRunsOutOfMemoryAtAnyStepOfItsBeginningIsToldAsSuchAndLeavesNothing) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer allocates in its own way";
    }
    const kit::PrintServer server({Queue::Colour});
    server.Use();
    // Never destroyed.
    static auto& printers = *new std::vector<std::unique_ptr<QPrinter>>;
    printers.push_back(OpenDefaultPrinter().printer);
    ASSERT_TRUE(printers.back());
    QPrinter& first = *printers.back();
    QPainter painter;
    // Once, for what the first job makes for good.
    ASSERT_TRUE(BeginJob(painter, first));
    AbandonJob(first, painter);
    const int whole = AllocationsOf([&] { ASSERT_TRUE(BeginJob(painter, first)); });
    AbandonJob(first, painter);
    const int asking = AllocationsOf([&] { ASSERT_EQ(AskPrintServer(first.printerName()), PrintServerAnswer::Yes); });
    std::optional<Result<OwnFile>> made;
    const int making = AllocationsOf([&] { made.emplace(OwnFile::Make(TempFolder(), "PRN", ".TMP")); });
    ASSERT_TRUE(*made);
    made.reset();
    for (int after = asking + making; after < whole; ++after) {
        SCOPED_TRACE(after);
        printers.push_back(OpenDefaultPrinter().printer);
        ASSERT_TRUE(printers.back());
        bool begun = true;
        {
            const kit::FailingAllocations failing(after, 1);
            begun = BeginJob(painter, *printers.back());
            EXPECT_TRUE(failing.Struck());
        }
        EXPECT_FALSE(begun);
        EXPECT_FALSE(painter.isActive());
        EXPECT_EQ(LastJobTrouble(), JobTrouble::NoMemory);
        EXPECT_THAT(ListFiles(TempFolder(), "PRN*"), testing::IsEmpty()) << "the job's document stays behind";
    }
    ExpectNothingSentAndTheNextPrinted(server, first);
}

/// With little more address space than it takes, no thread can start: its stack is mapped as it starts.
void TellsALackOfMemoryWhereNoThreadStarts() {
    const kit::PrintServer server({Queue::Colour});
    server.Use();
    // The stacks of threads that have ended are kept for the next ones: a larger one is mapped anew, as in a program
    // whose threads all run.
    pthread_attr_t larger;
    ASSERT_EQ(::pthread_getattr_default_np(&larger), 0);
    ASSERT_EQ(::pthread_attr_setstacksize(&larger, 16 << 20), 0);
    ASSERT_EQ(::pthread_setattr_default_np(&larger), 0);
    PrintServerAnswer answer = PrintServerAnswer::Yes;
    OpenedPrinter opened;
    {
        const kit::ShortAddressSpace shortOfMemory(std::size_t{3} << 20);
        answer = AskPrintServer();
        opened = OpenDefaultPrinter();
    }
    EXPECT_EQ(answer, PrintServerAnswer::NoMemory);
    EXPECT_EQ(opened.trouble, PrinterTrouble::NoMemory);
    // With the memory back, the printer is found and prints.
    EXPECT_EQ(AskPrintServer(), PrintServerAnswer::Yes);
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    ExpectNothingSentAndTheNextPrinted(server, *printer);
}

TEST(DefaultPrinter, WhereNoThreadCanStartALackOfMemoryIsToldAndNothingIsSent) {
    InARunShortOfAddressSpace(TellsALackOfMemoryWhereNoThreadStarts);
}

/// The setup asks the print server first, on a thread of its own; the program's own words tell that it cannot.
void TellsALackOfMemoryInTheSetupInTheProgramsWords() {
    const kit::PrintServer server({Queue::Colour, Queue::Grey});
    server.Use();
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    PrinterRow row("プリンタ", *printer);
    row.show();
    WordPrintingLackOfMemory("ﾒﾓﾘが足りません。");
    // Room for the box, none for the stack of a thread.
    pthread_attr_t larger;
    ASSERT_EQ(::pthread_getattr_default_np(&larger), 0);
    ASSERT_EQ(::pthread_attr_setstacksize(&larger, std::size_t{256} << 20), 0);
    ASSERT_EQ(::pthread_setattr_default_np(&larger), 0);
    kit::DialogDriver dialogs;
    dialogs.Answer("確認", "ﾒﾓﾘが足りません。", "OK");
    {
        const kit::ShortAddressSpace shortOfMemory(std::size_t{48} << 20);
        kit::Click(row, "ﾌﾟﾘﾝﾀの設定");
    }
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_EQ(kit::Control<QLineEdit>(row, "プリンタ").text(), kit::PrintServer::NameOf(Queue::Colour));
}

TEST(PrinterSetup, ALackOfMemoryToAskThePrintServerIsToldInTheProgramsWords) {
    InARunShortOfAddressSpace(TellsALackOfMemoryInTheSetupInTheProgramsWords);
}

/// Takes every large block that can be had until it goes, as the heap keeps room that it has mapped before; small
/// ones can still be had.
class AllMemoryTaken {
public:
    AllMemoryTaken() {
        for (std::size_t size = 1 << 20; size >= 256 << 10; size /= 2) {
            while (void* block = std::malloc(size)) {
                m_blocks.push_back(block);
                if (m_blocks.size() == m_blocks.capacity()) {
                    break;
                }
            }
        }
    }
    ~AllMemoryTaken() {
        for (void* block : m_blocks) {
            std::free(block);
        }
    }
    AllMemoryTaken(const AllMemoryTaken&) = delete;
    AllMemoryTaken& operator=(const AllMemoryTaken&) = delete;

private:
    std::vector<void*> m_blocks = [] {
        std::vector<void*> blocks;
        blocks.reserve(1 << 16);
        return blocks;
    }();
};

/// Qt's writer writes out the sheet as the painter ends, however the job ends: ended or abandoned.
template <bool kEnded>
void GivesUpAJobWhoseSheetTheWriterHasNoMemoryToWriteOut() {
    const kit::PrintServer server({Queue::Colour});
    server.Use();
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
    ASSERT_TRUE(printer);
    QPainter painter;
    ASSERT_TRUE(BeginJob(painter, *printer));
    for (int line = 0; line < 20000; ++line) {
        painter.drawLine(line % 4000, line % 3000, line % 2000, line % 1000);
    }
    {
        const kit::ShortAddressSpace shortOfMemory(0);
        const AllMemoryTaken taken;
        if constexpr (kEnded) {
            EXPECT_FALSE(EndJob(painter, *printer));
        } else {
            AbandonJob(*printer, painter);
        }
    }
    EXPECT_FALSE(painter.isActive()) << "it would end again as it goes, and end the program";
    EXPECT_EQ(LastJobTrouble(), JobTrouble::NoMemory);
    // The writer left the printer taken: a job on it is told as a lack of memory too.
    EXPECT_FALSE(BeginJob(painter, *printer));
    EXPECT_EQ(LastJobTrouble(), JobTrouble::NoMemory);
    // With the memory back, another printer prints.
    const std::unique_ptr<QPrinter> next = OpenDefaultPrinter().printer;
    ASSERT_TRUE(next);
    ExpectNothingSentAndTheNextPrinted(server, *next);
}

TEST(DefaultPrinter, AJobAbandonedWithoutTheMemoryToWriteOutItsSheetLeavesNothing) {
    InARunShortOfAddressSpace(GivesUpAJobWhoseSheetTheWriterHasNoMemoryToWriteOut<false>);
}

TEST(DefaultPrinter, AJobEndedWithoutTheMemoryToWriteOutItsSheetIsToldAsALackOfMemoryAndLeavesNothing) {
    InARunShortOfAddressSpace(GivesUpAJobWhoseSheetTheWriterHasNoMemoryToWriteOut<true>);
}

TEST(PrintServer, KnowsAQueueByTheNameOfAnyOfItsInstances) {
    const kit::PrintServer server({Queue::Colour});
    server.Use();
    const QString queue = kit::PrintServer::NameOf(Queue::Colour);
    for (const auto& [name, answer] : {std::pair(queue, PrintServerAnswer::Yes),
                                       {queue + "/twice", PrintServerAnswer::Yes},
                                       {"kyoshitsu-gone", PrintServerAnswer::NoSuchQueue},
                                       {"kyoshitsu-gone/twice", PrintServerAnswer::NoSuchQueue}}) {
        EXPECT_EQ(AskPrintServer(name), answer) << name.toStdString();
    }
}

// Each test's print server goes with its folder, or every printing test leaves one behind in the temporary folder.
TEST(PrinterSetup, ATestsPrintServerLeavesNothingBehind) {
    const kit::ScratchFolder temporary;
    const kit::ScopedVariable variable("TMPDIR", temporary.Root().Utf8());
    { const kit::PrintServer server({kit::PrintServer::Queue::Colour}); }
    EXPECT_THAT(*ListFolder(temporary.Root()), testing::IsEmpty());
}

}  // namespace
}  // namespace kuralim::desktop
