#include <gmock/gmock.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

#include "base/files.h"
#include "desktop/print_controls.h"
#include "desktop/printer.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/print_server.h"
#include "kit/qt/widgets.h"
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
    qputenv("CUPS_SERVER", ToQtPath(server.Socket()).toUtf8());
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter();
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

// Each test's print server goes with its folder, or every printing test leaves one behind in the temporary folder.
TEST(PrinterSetup, ATestsPrintServerLeavesNothingBehind) {
    const kit::ScratchFolder temporary;
    const kit::ScopedVariable variable("TMPDIR", temporary.Root().Utf8());
    { const kit::PrintServer server({kit::PrintServer::Queue::Colour}); }
    EXPECT_THAT(*ListFolder(temporary.Root()), testing::IsEmpty());
}

}  // namespace
}  // namespace kuralim::desktop
