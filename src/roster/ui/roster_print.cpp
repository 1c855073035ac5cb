#include "roster/ui/roster_print.h"

#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "base/format.h"
#include "desktop/mascot_box.h"
#include "desktop/steps.h"
#include "devices/print_server.h"
#include "devices/printer.h"
#include "devices/sheet_measures.h"
#include "page/fonts.h"
#include "pictures/qt_text.h"
#include "roster/core/editing/exchange.h"
#include "roster/core/editing/names.h"

namespace kuralim::roster {
namespace {

constexpr char kNoPrinterContext[] = "ﾌﾟﾘﾝﾀDCを作成できませんでした。";

/// A job begun on a printer of its own. One that goes before it was sent is abandoned: ending the painter would print
/// it.
struct RosterJob {
    std::unique_ptr<QPrinter> printer;
    QPainter painter;

    ~RosterJob() {
        if (painter.isActive()) {
            desktop::AbandonJob(*printer, painter);
        }
    }
};

/// Sends the drawn job, or abandons it when the box has been closed meanwhile, and closes the box.
void SendRoster(QWidget& parent, desktop::MascotBox& progress, RosterJob& job) {
    // The box stays while the job is sent.
    bool sent = true;
    if (!progress.isVisible()) {
        desktop::AbandonJob(*job.printer, job.painter);
    } else {
        sent = desktop::EndJob(job.painter, *job.printer);
    }
    // Otherwise the roster is left without the focus, and the next click only brings it back. Nothing may run
    // between the two, or the window manager's answer to the first comes after the second.
    progress.hide();
    parent.window()->activateWindow();
    if (!sent) {
        desktop::ShowMessage(
            &parent, "エラー",
            desktop::PrintServerWentSilent() ? desktop::kPrinterDoesNotAnswer : "印刷ｼﾞｮﾌﾞを開始できませんでした。");
    }
}

/// Begins, draws and sends the job from the event loop once the window system shows the box, or after a while on a
/// screen that does not say so: a print server slow to answer is waited for with the box on the screen. Until the
/// window manager has shown the box, its answer to it, the focus, could come after the roster has taken the focus
/// back.
class PrintOnceShown : public QObject {
public:
    PrintOnceShown(QWidget& parent, desktop::MascotBox& progress, std::unique_ptr<RosterJob> job,
                   const ClassRoster& roster)
        : QObject(&progress), m_parent(parent), m_progress(progress), m_job(std::move(job)), m_roster(roster) {
        QWindow& window = *progress.windowHandle();
        window.installEventFilter(this);
        QTimer::singleShot(kLongestWait, this, [this] { Begin(); });
        if (window.isExposed()) {
            Begin();
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            Begin();
        }
        return false;
    }

private:
    static constexpr std::chrono::seconds kLongestWait{1};

    void Begin() {
        if (std::exchange(m_begun, true)) {
            return;
        }
        new desktop::Steps(
            this,
            [this] {
                if (!m_job->painter.isActive()) {
                    return BeginDocument();
                }
                SendRoster(m_parent, m_progress, *m_job);
                return false;
            },
            [this] { m_progress.deleteLater(); });
    }

    /// Whether the document was begun and drawn, to be sent at the next step.
    bool BeginDocument() {
        if (!m_progress.isVisible()) {
            m_parent.window()->activateWindow();
            return false;
        }
        if (!desktop::BeginJob(m_job->painter, *m_job->printer)) {
            m_progress.hide();
            m_parent.window()->activateWindow();
            desktop::ShowMessage(&m_parent, "エラー",
                                 desktop::PrintServerWentSilent() ? desktop::kPrinterDoesNotAnswer : kNoPrinterContext);
            return false;
        }
        DrawRoster(m_job->painter, m_roster);
        return true;
    }

    QWidget& m_parent;
    desktop::MascotBox& m_progress;
    const std::unique_ptr<RosterJob> m_job;
    // The box is modal, so the roster stays as it was asked to print.
    const ClassRoster m_roster;
    bool m_begun = false;
};

}  // namespace

void PrintRoster(QWidget* parent, const ClassRoster& roster) {
    desktop::OpenedPrinter opened = desktop::OpenDefaultPrinter();
    if (opened.trouble == desktop::PrinterTrouble::NoAnswer) {
        return desktop::ShowMessage(parent, "エラー", desktop::kPrinterDoesNotAnswer);
    }
    if (opened.trouble == desktop::PrinterTrouble::NoMemory) {
        // As where the job cannot begin, for want of memory or otherwise.
        return desktop::ShowMessage(parent, "エラー", kNoPrinterContext);
    }
    if (!opened.printer) {
        return desktop::ShowMessage(parent, "エラー", "DCを得るための印刷ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽを作成できませんでした。");
    }
    if (!desktop::AskQuestion(parent, "確認", "印刷しますか？")) {
        return;
    }
    auto job = std::make_unique<RosterJob>();
    job->printer = std::move(opened.printer);
    job->printer->setDocName("Caiprn");
    auto* progress = new desktop::MascotBox(parent, "印刷", "印刷処理中です。");
    progress->SetPicture("common/print");
    progress->setModal(true);
    progress->show();
    new PrintOnceShown(*parent, *progress, std::move(job), roster);
}

void DrawRoster(QPainter& painter, const ClassRoster& roster) {
    constexpr int kLines = 50;
    constexpr int kColumnBytes = 50;
    painter.setFont(QFont(page::FamilyOfFace("ＭＳ 明朝"), 12));
    const QFontMetricsF metrics(painter.font(), painter.device());
    // On paper too small for the sheet at its size, such as A5, the whole sheet is made smaller: no seat is lost.
    // The widest line ends with a name in the right column, after its seat and a colon.
    constexpr int kWidestLine = kColumnBytes + 3 + static_cast<int>(kLongestName);
    const QSizeF sheet(kWidestLine * metrics.horizontalAdvance('0'), (kLines + 2) * metrics.lineSpacing());
    const QSize paper = desktop::PrintableArea(*painter.device());
    const double scale = std::min({1.0, paper.width() / sheet.width(), paper.height() / sheet.height()});
    painter.scale(scale, scale);
    const auto draw = [&](int column, int line, const Sjis& text) {
        const QPointF start(column * kColumnBytes * metrics.horizontalAdvance('0'),
                            metrics.ascent() + line * metrics.lineSpacing());
        painter.drawText(start, ToQt(text));
    };
    draw(0, 0, Format("　　　　　　　　　　　　　　　　　クラス名(%s)", roster.Title()));
    for (int seat = 1; seat <= kSeats; ++seat) {
        draw((seat - 1) / kLines, (seat - 1) % kLines + 2, Format("%2d:%s", seat, ExportedName(roster.At(seat))));
    }
}

}  // namespace kuralim::roster
