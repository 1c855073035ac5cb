#include "viewer/print/print_job.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "desktop/steps.h"
#include "devices/print_login_box.h"
#include "devices/print_server.h"
#include "devices/printer.h"
#include "devices/video_stills.h"
#include "pictures/qt_text.h"
#include "viewer/print/print_dialog.h"
#include "viewer/print/sheet_painter.h"
#include "viewer/printing.h"

namespace kuralim::viewer {
namespace {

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

    bool WasCancelled() const { return m_cancelled; }
    void reject() override { m_cancelled = true; }

private:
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

/// One job, a sheet a step from the event loop, so that the box repaints and takes "やめる" between two sheets. It
/// deletes itself once it has said how the job went.
class NoteJob : public QObject {
public:
    NoteJob(QWidget* parent, QPrinter& printer, const CNoteFile& note, const PrintSettings& settings,
            page::RenderOptions options, std::function<void()> done)
        : QObject(parent),
          m_parent(parent),
          m_printer(printer),
          m_note(note),
          m_settings(settings),
          m_sheets(PlanSheets(settings)),
          m_options(std::move(options)),
          m_done(std::move(done)),
          m_progress(new CPrintingDlg(parent, note.Header().Title())) {}

    ~NoteJob() override {
        // Ended with the program, half-way.
        if (m_painter.isActive()) {
            desktop::AbandonJob(m_printer, m_painter);
        }
        delete m_progress.data();
    }

    /// Shows the box with its words drawn before the first sheet, which keeps the program busy for a while and would
    /// leave an empty box on the screen: the window system maps it a moment later. Gives up waiting after a while on
    /// one that never maps the box.
    void Start(std::unique_ptr<QPrinter> owned) {
        m_owned = std::move(owned);
        m_printer.setDocName(ToQt(m_note.Header().Title().Left(kLongestJobName)));
        m_progress->show();
        QWindow* window = m_progress->windowHandle();
        if (window->isExposed()) {
            Begin();
            return;
        }
        window->installEventFilter(this);
        QTimer::singleShot(kLongestWaitMs, this, &NoteJob::Begin);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            // The box paints itself as the event goes on; the first sheet comes after.
            QTimer::singleShot(0, this, &NoteJob::Begin);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr std::size_t kLongestJobName = 31;
    static constexpr int kLongestWaitMs = 500;

    void Begin() {
        if (std::exchange(m_begun, true)) {
            return;
        }
        m_progress->windowHandle()->removeEventFilter(this);
        m_progress->repaint();
        new desktop::Steps(
            this, [this] { return Step(); }, [this] { End(); });
    }

    /// Whether another sheet follows.
    bool Step() {
        if (m_progress->WasCancelled()) {
            if (m_painter.isActive()) {
                desktop::AbandonJob(m_printer, m_painter);
            }
            m_result = JobResult::Cancelled;
            return false;
        }
        if (!m_painter.isActive()) {
            if (!desktop::BeginJob(m_painter, m_printer)) {
                m_result = JobResult::NotStarted;
                return false;
            }
            m_options.videos = &m_stills;
            m_sheetPainter.emplace(m_painter, m_note, m_settings, m_options);
        } else if (m_next < m_sheets.size() && !desktop::NewSheet(m_printer)) {
            Abandon();
            // A lack of memory is told as one for a page image is.
            m_result =
                desktop::LastJobTrouble() == desktop::JobTrouble::NoMemory ? JobResult::NotStarted : JobResult::Failed;
            return false;
        }
        if (m_next < m_sheets.size()) {
            if (!m_sheetPainter->PrintPage(m_sheets[m_next++])) {
                Abandon();
                m_result = JobResult::NotStarted;
                return false;
            }
            return true;
        }
        m_result = desktop::EndJob(m_painter, m_printer) ? JobResult::Printed : JobResult::NotStarted;
        return false;
    }

    /// The writer writes out the sheet as the job is abandoned, which takes memory: the page image goes first.
    void Abandon() {
        m_sheetPainter.reset();
        desktop::AbandonJob(m_printer, m_painter);
    }

    void End() {
        delete m_progress.data();
        if ((m_result == JobResult::NotStarted || m_result == JobResult::Failed) && desktop::PrintServerWentSilent()) {
            desktop::ShowMessage(m_parent, "確認", desktop::kPrinterDoesNotAnswer);
        } else if (m_result == JobResult::NotStarted) {
            desktop::ShowMessage(m_parent, "確認", kJobNotStarted);
        } else if (m_result == JobResult::Failed) {
            desktop::ShowMessage(m_parent, "PrinterError", "このプリンターでは印刷できません。");
        }
        deleteLater();
        if (m_done) {
            m_done();
        }
    }

    QWidget* m_parent;
    QPrinter& m_printer;
    /// The printer when the job has its own.
    std::unique_ptr<QPrinter> m_owned;
    const CNoteFile& m_note;
    const PrintSettings m_settings;
    const std::vector<std::vector<int>> m_sheets;
    page::RenderOptions m_options;
    std::function<void()> m_done;
    /// Its parent's child, so that it is modal over it and centred on it.
    QPointer<CPrintingDlg> m_progress;
    QPainter m_painter;
    desktop::VideoStills m_stills{desktop::VideoStills::Unsized::OwnSize};
    std::optional<SheetPainter> m_sheetPainter;
    std::size_t m_next = 0;
    bool m_begun = false;
    JobResult m_result = JobResult::Printed;
};

/// The print server's login is asked in the reader's wording, also for Qt's requests as the printer opens; the
/// printer's setup tells a lack of memory as a job that cannot begin.
void WordTheLoginFor(const CKrbrowsDoc& document) {
    desktop::WordPrintLoginIn(document.messages.InKana() ? desktop::PrintWording::Kana : desktop::PrintWording::Kanji);
    desktop::WordPrintingLackOfMemory(kJobNotStarted);
}

void StartJob(QWidget* parent, QPrinter& printer, std::unique_ptr<QPrinter> owned, const CKrbrowsDoc& document,
              const CNoteFile& note, int currentPage, std::function<void()> done) {
    CPrintSettingDlg dialog(parent, printer, document, currentPage, note.PageCount());
    if (dialog.exec() != QDialog::Accepted) {
        if (done) {
            done();
        }
        return;
    }
    auto* job = new NoteJob(parent, printer, note, dialog.Settings(),
                            note.RenderOptions(document.settings.Drawing(), document.settings.fonts), std::move(done));
    job->Start(std::move(owned));
}

}  // namespace

void PrintNote(QWidget* parent, QPrinter& printer, const CKrbrowsDoc& document, const CNoteFile& note, int currentPage,
               std::function<void()> done) {
    WordTheLoginFor(document);
    StartJob(parent, printer, nullptr, document, note, currentPage, std::move(done));
}

bool PrintNote(QWidget* parent, const CKrbrowsDoc& document, const CNoteFile& note, int currentPage) {
    WordTheLoginFor(document);
    desktop::OpenedPrinter opened = desktop::OpenDefaultPrinter();
    switch (opened.trouble) {
    case desktop::PrinterTrouble::None: {
        QPrinter& printer = *opened.printer;
        StartJob(parent, printer, std::move(opened.printer), document, note, currentPage, {});
        return true;
    }
    case desktop::PrinterTrouble::NoAnswer:
        desktop::ShowMessage(parent, "確認", desktop::kPrinterDoesNotAnswer);
        return true;
    case desktop::PrinterTrouble::NoMemory: desktop::ShowMessage(parent, "確認", kJobNotStarted); return true;
    case desktop::PrinterTrouble::NoDefault:
        desktop::ShowMessage(parent, "確認",
                             "通常使うﾌﾟﾘﾝﾀ設定がされていません。\nﾌﾟﾘﾝﾀﾏﾈｰｼﾞｬからﾌﾟﾘﾝﾀを接続してください。");
        return false;
    }
    return true;
}

}  // namespace kuralim::viewer
