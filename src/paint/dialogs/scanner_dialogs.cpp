#include "paint/dialogs/scanner_dialogs.h"

#include <QBoxLayout>
#include <QDialog>
#include <QListWidget>
#include <QProgressBar>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <optional>

#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "devices/scanner.h"

namespace kuralim::paint {
namespace {

/// Tells at `level` that there is no memory for the wait for the device.
void TellNoMemory(QWidget& owner, WordingLevel level) {
    const QString text = level == WordingLevel::Hiragana ? "メモリがたりないので、スキャナをつかえません。"
                                                         : "メモリが足りないので、スキャナを使えません。";
    desktop::MascotBox box(&owner, "スキャナ", text);
    box.SetPicture("common/scanner");
    box.AddButton("OK", desktop::kBoxOk);
    box.Run();
}

/// Runs `work` on a thread of its own behind a box that can be cancelled, and gives nothing when it was. A cancelled
/// job is asked to stop but not waited for: a driver may hang. Where the thread cannot start, the work is not done
/// here, for it could not be cancelled then: that is told at `level`, and nothing is given.
template <class Value>
std::optional<Value> WaitFor(QWidget& owner, const QString& text, WordingLevel level,
                             std::function<Value(std::stop_token)> work) {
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
    // Qt tells a thread that could not start only in its log; it would never finish, and the box would wait for ever.
    if (!thread->isRunning() && !thread->isFinished()) {
        delete thread;
        TellNoMemory(owner, level);
        return std::nullopt;
    }
    if (box.Run() != desktop::kBoxOk) {
        stop.request_stop();
        return std::nullopt;
    }
    return std::move(*value);
}

/// What the chooser calls each device: maker and model, and where two are alike the name that tells them apart.
QStringList DeviceLabels(const std::vector<desktop::ScannerDevice>& devices) {
    QStringList labels;
    for (const desktop::ScannerDevice& device : devices) {
        const bool alike = std::ranges::count(devices, device.label, &desktop::ScannerDevice::label) > 1;
        labels << (alike ? QString("%1 (%2)").arg(device.label, QString::fromStdString(device.name)) : device.label);
    }
    return labels;
}

void TellNoScanner(QWidget& owner, WordingLevel level) {
    const QString text = level == WordingLevel::Hiragana
                             ? "スキャナがみつかりません。\nスキャナがつながっているか、せんせいにきいてね。"
                             : "スキャナが見つかりません。\nスキャナがつながっているか、先生に聞いてください。";
    desktop::MascotBox box(&owner, "スキャナ", text);
    box.SetPicture("common/scanner");
    box.AddButton("OK", desktop::kBoxOk);
    box.Run();
}

const desktop::ScannerDevice* UserSelect(QWidget& owner, const std::vector<desktop::ScannerDevice>& devices) {
    QDialog dialog(&owner);
    dialog.setWindowTitle("どのスキャナにする？");
    auto* list = new QListWidget;
    list->setAccessibleName("スキャナ");
    list->setIconSize({32, 32});
    list->setFixedSize(400, 160);
    for (const QString& label : DeviceLabels(devices)) {
        new QListWidgetItem(desktop::PictureIcon("common/scanner"), label, list);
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

pictures::Dib TwainAcquire(QWidget& owner, WordingLevel level) {
    // Boxes that close at once can leave the program thinking another window is active, so input would go nowhere.
    const auto giveBackFocus = qScopeGuard([&owner] { owner.activateWindow(); });
    const auto devices = WaitFor<std::vector<desktop::ScannerDevice>>(
        owner, "スキャナをさがしています。", level, [](std::stop_token) { return desktop::ListScanners(); });
    if (!devices) {
        return {};
    }
    if (devices->empty()) {
        TellNoScanner(owner, level);
        return {};
    }
    const desktop::ScannerDevice* device = UserSelect(owner, *devices);
    if (!device) {
        return {};
    }
    return WaitFor<pictures::Dib>(owner, "よみとっています。すこしまってね。", level,
                                  [chosen = *device](std::stop_token stop) { return desktop::Scan(chosen, stop); })
        .value_or(pictures::Dib());
}

}  // namespace kuralim::paint
