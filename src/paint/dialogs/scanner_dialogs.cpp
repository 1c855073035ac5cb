#include "paint/dialogs/scanner_dialogs.h"

#include <QBoxLayout>
#include <QDialog>
#include <QListWidget>
#include <QProgressBar>
#include <QScopeGuard>
#include <QThread>

#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "devices/scanner.h"

namespace kuralim::paint {
namespace {

/// Runs `work` on a thread of its own behind a box that can be cancelled. A cancelled job is asked to stop but not
/// waited for: a driver may hang.
template <class Value>
Value WaitFor(QWidget& owner, const QString& text, std::function<Value(std::stop_token)> work) {
    desktop::MascotBox box(&owner, "スキャナ", text);
    box.SetPicture("common/scanner");
    auto* busy = new QProgressBar;
    busy->setRange(0, 0);
    box.AddWidget(busy);
    box.AddButton("やめる", desktop::kBoxCancel);

    std::stop_source stop;
    const auto value = std::make_shared<Value>();
    QThread* thread = QThread::create([work, value, token = stop.get_token()] { *value = work(token); });
    QObject::connect(thread, &QThread::finished, &box, [&box] { box.done(desktop::kBoxOk); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    if (box.Run() != desktop::kBoxOk) {
        stop.request_stop();
        return {};
    }
    return std::move(*value);
}

const desktop::ScannerDevice* UserSelect(QWidget& owner, const std::vector<desktop::ScannerDevice>& devices) {
    QDialog dialog(&owner);
    dialog.setWindowTitle("どのスキャナにする？");
    auto* list = new QListWidget;
    list->setAccessibleName("スキャナ");
    list->setIconSize({32, 32});
    list->setFixedSize(400, 160);
    for (const desktop::ScannerDevice& device : devices) {
        new QListWidgetItem(desktop::PictureIcon("common/scanner"), device.label, list);
    }
    list->setCurrentRow(0);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);

    auto* layout = new QVBoxLayout(&dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(list);
    desktop::AddDialogButtons(dialog, *layout, "決めた");
    return dialog.exec() == QDialog::Accepted ? &devices.at(list->currentRow()) : nullptr;
}

}  // namespace

pictures::Dib TwainAcquire(QWidget& owner) {
    // Boxes that close at once can leave the program thinking another window is active, so input would go nowhere.
    const auto giveBackFocus = qScopeGuard([&owner] { owner.activateWindow(); });
    const auto devices = WaitFor<std::vector<desktop::ScannerDevice>>(
        owner, "スキャナをさがしています。", [](std::stop_token) { return desktop::ListScanners(); });
    const desktop::ScannerDevice* device = devices.empty() ? nullptr : UserSelect(owner, devices);
    if (!device) {
        return {};
    }
    return WaitFor<pictures::Dib>(owner, "よみとっています。すこしまってね。",
                                  [chosen = *device](std::stop_token stop) { return desktop::Scan(chosen, stop); });
}

}  // namespace kuralim::paint
