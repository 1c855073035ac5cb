#include "viewer/print/print_job.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QWindow>

#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "desktop/print_server.h"
#include "desktop/printer.h"
#include "desktop/video_stills.h"
#include "pictures/qt_text.h"
#include "viewer/print/print_dialog.h"
#include "viewer/print/sheet_painter.h"

namespace kuralim::viewer {
namespace {

constexpr std::size_t kLongestJobName = 31;

/// Stays open after "やめる" until the job has stopped.
class CPrintingDlg : public QDialog {
public:
    CPrintingDlg(QWidget* parent, const Sjis& title) : QDialog(parent) {
        setWindowTitle("印刷中・・・");
        setModal(true);
        auto* cancel = new desktop::PictureButton("やめる", "common/cancel");
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        auto* layout = new QHBoxLayout(this);
        layout->setSpacing(16);
        layout->addWidget(desktop::PictureLabel("common/print", {56, 56}));
        layout->addWidget(desktop::TextLabel(ToQt(title), desktop::TextRole::Heading), 1);
        layout->addWidget(cancel);
    }

    /// Shows the window with its words drawn. The window system maps it a moment later, and the first sheet keeps
    /// the program busy for longer than that, which left an empty box on the screen. Sleeps until the window system
    /// answers, or gives up after a while on one that never maps the box.
    void ShowPainted() {
        show();
        QTimer patience;
        patience.setSingleShot(true);
        patience.start(kLongestWaitMs);
        while (!windowHandle()->isExposed() && patience.isActive()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        repaint();
    }

    /// Lets the window paint and take its click.
    bool WasCancelled() {
        QApplication::processEvents();
        return m_cancelled;
    }

    void reject() override { m_cancelled = true; }

private:
    static constexpr int kLongestWaitMs = 500;
    bool m_cancelled = false;
};

enum class JobResult {
    Printed,
    Cancelled,
    /// The job could not begin, or its queue turned the document away.
    NotStarted,
    /// The printer could not take a sheet.
    Failed
};

JobResult RunJob(QWidget* parent, QPrinter& printer, const CNoteFile& note, const PrintSettings& settings,
                 page::RenderOptions options) {
    printer.setDocName(ToQt(note.Header().Title().Left(kLongestJobName)));
    CPrintingDlg progress(parent, note.Header().Title());
    progress.ShowPainted();
    if (progress.WasCancelled()) {
        return JobResult::Cancelled;
    }
    QPainter painter;
    if (!desktop::BeginJob(painter, printer)) {
        return JobResult::NotStarted;
    }
    desktop::VideoStills stills(desktop::VideoStills::Unsized::OwnSize);
    options.videos = &stills;
    SheetPainter sheetPainter(painter, note, settings, std::move(options));
    bool isFirst = true;
    for (const std::vector<int>& pages : PlanSheets(settings)) {
        if (!std::exchange(isFirst, false) && !printer.newPage()) {
            desktop::AbandonJob(printer, painter);
            return JobResult::Failed;
        }
        sheetPainter.PrintPage(pages);
        if (progress.WasCancelled()) {
            desktop::AbandonJob(printer, painter);
            return JobResult::Cancelled;
        }
    }
    return desktop::EndJob(painter, printer) ? JobResult::Printed : JobResult::NotStarted;
}

}  // namespace

void PrintNote(QWidget* parent, QPrinter& printer, const CKrbrowsDoc& document, const CNoteFile& note,
               int currentPage) {
    CPrintSettingDlg dialog(parent, printer, document, currentPage, note.PageCount());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const JobResult result = RunJob(parent, printer, note, dialog.Settings(),
                                    note.RenderOptions(document.settings.rendering, document.settings.fonts));
    if ((result == JobResult::NotStarted || result == JobResult::Failed) && desktop::PrintServerWentSilent()) {
        desktop::ShowMessage(parent, "確認", desktop::kPrinterDoesNotAnswer);
    } else if (result == JobResult::NotStarted) {
        desktop::ShowMessage(parent, "確認", "印刷ｼﾞｮﾌﾞを開始できませんでした。");
    } else if (result == JobResult::Failed) {
        desktop::ShowMessage(parent, "PrinterError", "このプリンターでは印刷できません。");
    }
}

bool PrintNote(QWidget* parent, const CKrbrowsDoc& document, const CNoteFile& note, int currentPage) {
    const desktop::OpenedPrinter opened = desktop::OpenDefaultPrinter();
    switch (opened.trouble) {
    case desktop::PrinterTrouble::None: PrintNote(parent, *opened.printer, document, note, currentPage); return true;
    case desktop::PrinterTrouble::NoAnswer:
        desktop::ShowMessage(parent, "確認", desktop::kPrinterDoesNotAnswer);
        return true;
    case desktop::PrinterTrouble::NoDefault:
        desktop::ShowMessage(parent, "確認",
                             "通常使うﾌﾟﾘﾝﾀ設定がされていません。\nﾌﾟﾘﾝﾀﾏﾈｰｼﾞｬからﾌﾟﾘﾝﾀを接続してください。");
        return false;
    }
    return true;
}

}  // namespace kuralim::viewer
