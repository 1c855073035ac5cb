#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "desktop/application.h"
#include "devices/print_controls.h"
#include "devices/print_server.h"
#include "devices/printer.h"
#include "kit/figures.h"
#include "kit/qt/print_server.h"

using namespace kuralim;

namespace {

using Queue = kit::PrintServer::Queue;

QPushButton* ButtonOf(QWidget& window, const QString& text) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text && button->isVisible()) {
            return button;
        }
    }
    return nullptr;
}

/// How long the printer's setup takes, from a step taken there once the server has gone silent to the box that says
/// the printer does not answer: a queue picked, or the setup answered after a pick.
double UntilTheBox(bool answerAfterPick) {
    kit::PrintServer server({Queue::Colour, Queue::Grey});
    server.Use();
    const std::unique_ptr<QPrinter> printer = desktop::OpenDefaultPrinter().printer;
    bench::Require(printer != nullptr, "a default printer");
    desktop::PrinterRow row("プリンタ", *printer);
    row.show();
    QElapsedTimer clock;
    double told = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) {
            return;
        }
        if (box->windowTitle() == "確認") {
            if (told == 0) {
                told = static_cast<double>(clock.elapsed());
            }
            ButtonOf(*box, "OK")->click();
        } else if (!clock.isValid()) {
            auto* queues = box->findChild<QComboBox*>("printers");
            bench::Require(queues != nullptr, "Qt's list of printers");
            const int grey = queues->findText(kit::PrintServer::NameOf(Queue::Grey));
            if (answerAfterPick) {
                queues->setCurrentIndex(grey);
            }
            server.Freeze();
            clock.start();
            // Outside the watch, which does not run again while its own call waits.
            QTimer::singleShot(0, box, [box, queues, grey, answerAfterPick] {
                if (answerAfterPick) {
                    ButtonOf(*box, "決めた")->click();
                } else {
                    queues->setCurrentIndex(grey);
                }
            });
        }
    });
    watch.start(10);
    ButtonOf(row, "ﾌﾟﾘﾝﾀの設定")->click();
    watch.stop();
    server.GoOn();
    bench::Require(told > 0, "the box that the printer does not answer");
    return told;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    desktop::SetUpDesktop();
    // One question to a silent server, and no more, comes before the box: one deadline and a moment.
    const double limit = static_cast<double>(desktop::kPrintServerPatience.count()) + 1000;
    bench::Report("Print setup: a queue picked while the print server is silent, to the box", UntilTheBox(false), limit,
                  "ms");
    bench::Report("Print setup: answered after a pick once the print server is silent, to the box", UntilTheBox(true),
                  limit, "ms");
}
