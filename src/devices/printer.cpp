#include "devices/printer.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QMetaMethod>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/file.h"
#include "base/files.h"
#include "base/memory_seam.h"
#include "base/own_files.h"
#include "base/places.h"
#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "desktop/screen_fit.h"
#include "desktop/waiting.h"
#include "devices/print_login_box.h"
#include "devices/print_server.h"
#include "devices/qt_printing.h"
#include "devices/writer_watch.h"
#include "pictures/qt_text.h"

namespace kuralim::desktop {
namespace {

constexpr int kPrinterDpi = 600;
constexpr QSize kAnswerPicture(24, 24);
using qt_printing::kCupsOptions;
using qt_printing::kJobControls;
using qt_printing::kJobOptions;
using qt_printing::kQueueList;
using qt_printing::kQueuePicked;
using qt_printing::kRawQueue;

/// Marks a control of Qt's dialog that is to stay disabled.
constexpr char kDisabledHere[] = "kuralimDisabled";
/// Marks a dialog of Qt's that has been fitted on the screen.
constexpr char kFittedHere[] = "kuralimFitted";

/// Laser and ink jet printers of offices leave 1/6 inch (4.23 mm) of every edge unprinted. A queue without a driver
/// says that it prints to the edge, where a real printer would cut off what lies there.
constexpr double kLeastPrintedMarginPoints = 12;

/// Whether `window` belongs to `owner`, however many windows lie between; QWidget::isAncestorOf stops at a window.
bool IsOwnedBy(const QWidget& window, const QWidget& owner) {
    for (const QWidget* parent = window.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (parent == &owner) {
            return true;
        }
    }
    return false;
}

/// Qt takes a queue without a driver for a grey one; only a driver can say that the printer has no colour.
bool PrintsInColour(const QPrinterInfo& info) {
    const QList<QPrinter::ColorMode> modes = info.supportedColorModes();
    return modes.contains(QPrinter::Color) || !modes.contains(QPrinter::GrayScale) || info.makeAndModel() == kRawQueue;
}

/// Sheets come out in colour wherever the printer's queue can print it, and grey on a grey-only one.
void ChooseColourMode(QPrinter& printer) {
    printer.setColorMode(PrintsInColour(QPrinterInfo(printer)) ? QPrinter::Color : QPrinter::GrayScale);
}

/// The programs lay their sheets out on all that the printer can print: its queue's margins, whatever its properties
/// set, and never less than a printer can print.
void KeepPrintableMargins(QPrinter& printer) {
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    const QMarginsF least = layout.minimumMargins();
    const auto atLeast = [](qreal margin) { return std::max(margin, kLeastPrintedMarginPoints); };
    printer.setPageMargins(
        QMarginsF(atLeast(least.left()), atLeast(least.top()), atLeast(least.right()), atLeast(least.bottom())),
        QPageLayout::Point);
}

bool SendsToQueue(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty();
}

/// A job begun on a queue, whose document goes to a file of its own until the job ends.
struct JobInFile {
    QueueJob job;
    OwnFile file;
};

/// For the window thread only.
JobTrouble lastJobTrouble = JobTrouble::None;

/// For the window thread only.
QString& LackOfMemoryText() {
    static auto* text = new QString("メモリが足りません。");
    return *text;
}

/// Looked for before each sheet of a job. The writer compresses the sheet in buffers of its own, and any later sheet
/// and the fonts of the document as the job ends or is abandoned; a lack found now leaves room for that. With a quarter
/// of this, a program whose address space ran short at the change of sheet still ended as often as not.
constexpr std::size_t kMemoryToWriteASheet = 64 * 1024 * 1024;

/// A disk that the document's writer found full has less room left than one of its writes.
constexpr std::uint64_t kRoomOfAFullDisk = 1 << 20;

JobTrouble TroubleOf(const Status& failure) {
    if (failure.IsDiskFull()) {
        return JobTrouble::NoRoom;
    }
    return failure.Code() == ENOMEM ? JobTrouble::NoMemory : JobTrouble::Other;
}

/// The jobs in files, by their printers. For the window thread only.
std::map<const QPrinter*, JobInFile>& JobsInFiles() {
    static auto* jobs = new std::map<const QPrinter*, JobInFile>;
    return *jobs;
}

/// How CUPS names the printer's sides.
const char* SidesOf(const QPrinter& printer) {
    switch (printer.duplex()) {
    case QPrinter::DuplexNone: return "one-sided";
    case QPrinter::DuplexLongSide: return "two-sided-long-edge";
    case QPrinter::DuplexShortSide: return "two-sided-short-edge";
    case QPrinter::DuplexAuto:
        return printer.pageLayout().orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                                           : "two-sided-short-edge";
    }
    return "one-sided";
}

/// The job that Qt's CUPS engine would send for the printer as it is now, but for its document. The colours are the
/// document's own: Qt draws in grey for a printer set to grey and names no colour to the server.
QueueJob QueueJobOf(const QPrinter& printer) {
    QueueJob job{.queue = printer.printerName().section('/', 0, 0).toStdString(),
                 .file = {},
                 .title = printer.docName().toStdString(),
                 .options = {}};
    auto& options = job.options;
    options.emplace_back("media", printer.pageLayout().pageSize().key().toStdString());
    options.emplace_back("sides", SidesOf(printer));
    if (printer.copyCount() > 1) {
        options.emplace_back("copies", std::to_string(printer.copyCount()));
        if (printer.collateCopies()) {
            options.emplace_back("Collate", "True");
        }
    }
    // Qt turns a landscape page on its sheet itself, and tells the server not to.
    if (printer.pageLayout().orientation() == QPageLayout::Landscape) {
        options.emplace_back("landscape", "false");
    }
    const QStringList chosen = printer.printEngine()->property(kCupsOptions).toStringList();
    for (qsizetype index = 0; index + 1 < chosen.size(); index += 2) {
        options.emplace_back(chosen[index].toStdString(), chosen[index + 1].toStdString());
    }
    return job;
}

/// A paper named by an IPP name, which ends in its size: "iso_a5_148x210mm", "na_letter_8.5x11in".
QPageSize PaperOfIppName(const QString& name) {
    static const QRegularExpression size(R"(_([0-9.]+)x([0-9.]+)(mm|in)$)");
    const QRegularExpressionMatch match = size.match(name);
    if (!match.hasMatch()) {
        return {};
    }
    const QPageSize::Unit unit = match.captured(3) == "mm" ? QPageSize::Millimeter : QPageSize::Inch;
    const QSizeF measured(match.captured(1).toDouble(), match.captured(2).toDouble());
    const QPageSize::PageSizeId id = QPageSize::id(measured, unit, QPageSize::FuzzyMatch);
    return id == QPageSize::Custom ? QPageSize(measured, unit, name) : QPageSize(id);
}

/// Whether a paper of a size of its own lies within what the printer takes; the saved options are the user's to edit,
/// and a sheet of no size, or of kilometres, would be laid out all the same.
bool CanTake(const QPrinterInfo& info, const QPageSize& paper) {
    if (paper.id() != QPageSize::Custom) {
        return true;
    }
    const QSizeF size = paper.size(QPageSize::Point);
    const QSizeF least = info.minimumPhysicalPageSize().size(QPageSize::Point);
    const QSizeF most = info.maximumPhysicalPageSize().size(QPageSize::Point);
    return info.supportsCustomPageSizes() && !size.isEmpty() && size.width() >= least.width() &&
           size.height() >= least.height() && size.width() <= most.width() && size.height() <= most.height();
}

/// The paper that the printer's saved options name, or else the default of its driver.
QPageSize PaperOf(const QPrinterInfo& info) {
    const QString saved = SavedPaper(info.printerName());
    if (!saved.isEmpty()) {
        for (const QPageSize& paper : info.supportedPageSizes()) {
            if (paper.key().compare(saved, Qt::CaseInsensitive) == 0) {
                return paper;
            }
        }
        for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
            if (QPageSize::key(static_cast<QPageSize::PageSizeId>(id)).compare(saved, Qt::CaseInsensitive) == 0) {
                return QPageSize(static_cast<QPageSize::PageSizeId>(id));
            }
        }
        if (const QPageSize paper = PaperOfIppName(saved); paper.isValid() && CanTake(info, paper)) {
            return paper;
        }
    }
    return info.defaultPageSize();
}

}  // namespace

void WordPrintingLackOfMemory(QString text) {
    LackOfMemoryText() = std::move(text);
}

void TellPrintingLackOfMemory(QWidget* parent) {
    ShowMessage(parent, "確認", LackOfMemoryText());
}

OpenedPrinter OpenDefaultPrinter() {
    // CUPS finds no printer at all where it cannot allocate, which would read as none being the default; and a job on
    // the printer found could not begin without this much.
    if (!HasMemoryFor(kMemoryToWriteASheet)) {
        return {.trouble = PrinterTrouble::NoMemory};
    }
    switch (AskPrintServer()) {
    case PrintServerAnswer::Silent: return {.trouble = PrinterTrouble::NoAnswer};
    case PrintServerAnswer::NoMemory: return {.trouble = PrinterTrouble::NoMemory};
    case PrintServerAnswer::Yes:
    case PrintServerAnswer::NoSuchQueue:
    case PrintServerAnswer::NotRunning: break;
    }
    QString queue;
    QPrinterInfo info;
    try {
        // Qt's printing starts as it is first asked, with a question of its own, in English, for the logins that the
        // server wants, as for the printer's driver.
        queue = QPrinterInfo::defaultPrinterName();
        AskPrintServerLoginsInTheBox();
        // Qt finds none where the user's settings keep options for an instance and name no default of their own.
        if (queue.isEmpty()) {
            queue = DefaultDestination();
        }
        if (!queue.isEmpty()) {
            info = QPrinterInfo::printerInfo(queue);
        }
    } catch (const std::bad_alloc&) {
        return {.trouble = PrinterTrouble::NoMemory};
    }
    if (info.isNull()) {
        // Loading Qt's printing and asking took memory of their own, and may have left too little for CUPS.
        return {.trouble = HasMemoryFor(kMemoryToWriteASheet) ? PrinterTrouble::NoDefault : PrinterTrouble::NoMemory};
    }
    try {
        auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        printer->setResolution(kPrinterDpi);
        // Qt keeps its own A4 on any printer until its dialog picks one, and knows nothing of an instance's paper.
        if (const QPageSize paper = PaperOf(info); paper.isValid()) {
            printer->setPageSize(paper);
        }
        KeepPrintableMargins(*printer);
        ChooseColourMode(*printer);
        return {.printer = std::move(printer)};
    } catch (const std::bad_alloc&) {
        return {.trouble = PrinterTrouble::NoMemory};
    }
}

bool IsSmallerThanB5(const QPageSize& paper) {
    const QSize b5 = QPageSize(QPageSize::JisB5).sizePoints();
    const QSize size = paper.sizePoints();
    return std::min(size.width(), size.height()) < b5.width() && std::max(size.width(), size.height()) < b5.height();
}

double PageImageScale(QSize pageSize, QSize cell, int deviceDpi) {
    const double fitted = std::min(static_cast<double>(cell.width()) / pageSize.width(),
                                   static_cast<double>(cell.height()) / pageSize.height());
    return fitted * std::min(1.0, static_cast<double>(kFinestPageImageDpi) / deviceDpi);
}

void DrawFrame(QPainter& painter, const QRect& outline) {
    painter.save();
    // A pen that differs from the painter's own is handed to the print engine on every sheet.
    QPen pen(painter.pen().color(), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outline.adjusted(0, 0, -1, -1));
    painter.restore();
}

namespace {

void GiveUpPainter(QPainter& painter, QPrinter& printer);

/// Takes back a job whose painter never began, with its file.
void ForgetJob(QPrinter& printer) {
    EndWriterWatch(printer);
    JobsInFiles().erase(&printer);
    printer.setOutputFileName({});
}

}  // namespace

JobTrouble LastJobTrouble() {
    return lastJobTrouble;
}

bool BeginJob(QPainter& painter, QPrinter& printer) {
    // The print server is asked on a thread of its own, whose start ends the program where it finds no memory. A
    // printer that a job given up for want of memory left taken takes no other.
    if (printer.paintingActive() || !HasMemoryFor(kMemoryToWriteASheet)) {
        lastJobTrouble = JobTrouble::NoMemory;
        return false;
    }
    lastJobTrouble = JobTrouble::Other;
    if (!SendsToQueue(printer)) {
        const bool begun = painter.begin(&printer);
        lastJobTrouble = begun ? JobTrouble::None : JobTrouble::Other;
        if (begun) {
            BeginWriterWatch(printer);
        }
        return begun;
    }
    if (const PrintServerAnswer answer = AskPrintServer(printer.printerName()); answer != PrintServerAnswer::Yes) {
        lastJobTrouble = answer == PrintServerAnswer::NoMemory ? JobTrouble::NoMemory : JobTrouble::Other;
        return false;
    }
    // Qt's engine would send the job to the server as the painter ends, on the window thread, which a silent
    // server would freeze for seconds. The document goes to a file instead, which EndJob sends on a worker: the
    // painter still ends on the window thread, for Qt's PDF engine reads the job's fonts as it ends, from FreeType
    // faces that it shares, unlocked, with every window's text of this thread. The file's name keeps the engine.
    // For the user's eyes only, as CUPS makes its own: it holds the pupils' work or the roster.
    Result<OwnFile> file = OwnFile::Make(TempFolder(), "PRN", ".TMP");
    if (!file) {
        lastJobTrouble = TroubleOf(file.Error());
        return false;
    }
    try {
        QueueJob job = QueueJobOf(printer);
        job.file = file->Where().Native();
        printer.setOutputFileName(ToQtPath(file->Where()));
        // Before the painter, which nothing may fail after: a painter left begun would write the job's file anew as it
        // ends, and keep the printer.
        JobsInFiles().insert_or_assign(&printer, JobInFile{.job = std::move(job), .file = *std::move(file)});
        BeginWriterWatch(printer);
        if (!painter.begin(&printer)) {
            ForgetJob(printer);
            return false;
        }
    } catch (const std::bad_alloc&) {
        // Qt's engine may have begun and thrown midway, in a state of its own: it ends without writing.
        if (painter.isActive()) {
            GiveUpPainter(painter, printer);
        }
        ForgetJob(printer);
        lastJobTrouble = JobTrouble::NoMemory;
        return false;
    }
    lastJobTrouble = JobTrouble::None;
    return true;
}

namespace {

/// Whether the job's file holds the whole document. Qt's PDF writer drops a write that fails, as on a full disk,
/// without a word, and the queue would print what came before it, or nothing. A whole one ends with the offset of its
/// table of objects, which lies there.
bool HoldsWholeDocument(const Path& path) {
    const Result<File> file = File::Open(path);
    constexpr std::size_t kTail = 64;
    const std::uint64_t size = file ? file->Size() : 0;
    const Result<Bytes> tail = file ? file->Read(size > kTail ? size - kTail : 0, kTail) : Result<Bytes>(Bytes());
    if (!tail) {
        return false;
    }
    std::string_view text(reinterpret_cast<const char*>(tail->data()), tail->size());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    constexpr std::string_view kEnd = "%%EOF";
    constexpr std::string_view kOffsetKey = "startxref";
    const std::size_t key = text.rfind(kOffsetKey);
    if (!text.ends_with(kEnd) || key == std::string_view::npos) {
        return false;
    }
    const std::string_view digits =
        text.substr(key + kOffsetKey.size(), text.size() - kEnd.size() - key - kOffsetKey.size());
    std::uint64_t offset = 0;
    bool any = false;
    for (const char c : digits) {
        if (c >= '0' && c <= '9') {
            offset = offset * 10 + static_cast<std::uint64_t>(c - '0');
            any = true;
        } else if (c != '\n' && c != '\r' && c != ' ') {
            return false;
        }
    }
    constexpr std::string_view kTable = "xref";
    const Result<Bytes> table = any && offset < size ? file->Read(offset, kTable.size()) : Result<Bytes>(Bytes());
    return table && std::string_view(reinterpret_cast<const char*>(table->data()), table->size()) == kTable;
}

/// Ends the painter, which writes the document to the job's file when it has one, and takes the job back. `loss` is
/// what Qt's writer lost of the document without saying so but in its log.
std::optional<JobInFile> EndPainter(QPainter& painter, QPrinter& printer, bool& written, WriterLoss& loss) {
    ResumeWriterWatch();
    written = painter.end() && printer.printerState() != QPrinter::Error;
    loss = EndWriterWatch(printer);
    const auto found = JobsInFiles().find(&printer);
    if (found == JobsInFiles().end()) {
        return std::nullopt;
    }
    JobInFile job = std::move(found->second);
    JobsInFiles().erase(found);
    printer.setOutputFileName({});
    return job;
}

/// Ends a painter whose end has run out of memory, without writing more: Qt's writer writes out the sheet and the
/// fonts as the painter ends, and throws where its memory runs out, leaving the painter active, which would end it
/// again as it goes and end the program. Told that its engine is done, the painter ends at once; the printer stays
/// taken, and BeginJob tells a later job on it as a lack of memory. The job's document goes.
void GiveUpPainter(QPainter& painter, QPrinter& printer) {
    lastJobTrouble = JobTrouble::NoMemory;
    if (QPaintEngine* engine = painter.paintEngine(); engine != nullptr) {
        engine->setActive(false);
    }
    painter.end();
    EndWriterWatch(printer);
    JobsInFiles().erase(&printer);
}

}  // namespace

bool EndJob(QPainter& painter, QPrinter& printer) {
    bool written = false;
    WriterLoss loss = WriterLoss::None;
    lastJobTrouble = JobTrouble::Other;
    std::optional<JobInFile> job;
    try {
        job = EndPainter(painter, printer, written, loss);
    } catch (const std::bad_alloc&) {
        GiveUpPainter(painter, printer);
        return false;
    }
    if (loss != WriterLoss::None) {
        // The document has a hole where a picture was, or worse; its file goes with the job.
        lastJobTrouble = loss == WriterLoss::Memory ? JobTrouble::NoMemory : JobTrouble::Other;
        return false;
    }
    if (!job) {
        lastJobTrouble = written ? JobTrouble::None : JobTrouble::Other;
        return written;
    }
    if (!written || !HoldsWholeDocument(job->file.Where())) {
        // Qt's writer says nothing of why it stopped: a disk left with less room than a write of it was full.
        const Result<std::uint64_t> room = FreeSpace(TempFolder());
        lastJobTrouble = room && *room < kRoomOfAFullDisk ? JobTrouble::NoRoom : JobTrouble::Other;
        return false;
    }
    job->job.user = PrintServerUser();
    WindowThread windowThread;
    bool sent = false;
    try {
        sent = WaitForWork([&job, &windowThread] { return SendToQueue(job->job, windowThread); });
    } catch (const std::system_error&) {
        // The thread that sends the job could not start, its stack finding no address space; the document goes with
        // the job.
        lastJobTrouble = JobTrouble::NoMemory;
        return false;
    }
    lastJobTrouble = sent ? JobTrouble::None : JobTrouble::Other;
    return sent;
}

bool NewSheet(QPrinter& printer) {
    if (!HasMemoryFor(kMemoryToWriteASheet)) {
        lastJobTrouble = JobTrouble::NoMemory;
        return false;
    }
    ResumeWriterWatch();
    return printer.newPage();
}

void AbandonJob(QPrinter& printer, QPainter& painter) {
    bool written = false;
    WriterLoss loss = WriterLoss::None;
    try {
        EndPainter(painter, printer, written, loss);
    } catch (const std::bad_alloc&) {
        GiveUpPainter(painter, printer);
    }
}

namespace {

std::size_t PixelsOf(QSize size) {
    return static_cast<std::size_t>(std::max(size.width(), 0)) * static_cast<std::size_t>(std::max(size.height(), 0));
}

std::size_t WriterMemoryFor(QSize size) {
    // As page_image_memory_bench measures Qt 6.4's writer: it takes three bytes a pixel of samples and compresses them
    // into buffers that grow in steps, which for a page of photographs, whose pixels compress least, come to up to
    // 15.4 bytes a pixel and 2 MB, at sizes from a page at zoom 1 to a whole A3 sheet; a bare page takes half. A size
    // between those measured may meet a step sooner.
    constexpr std::size_t kBytesPerPixel = 17;
    constexpr std::size_t kBaseBytes = 2 * 1024 * 1024;
    return kBaseBytes + kBytesPerPixel * PixelsOf(size);
}

}  // namespace

std::size_t MemoryForImage(const QImage& image) {
    return image.isNull() ? 0 : WriterMemoryFor(image.size());
}

bool HasMemoryToDrawPage(QSize size) {
    // The page's own four bytes a pixel, and what the writer takes while the page is held. The painter's copies of a
    // picture as large as the page, shrunk to it and converted for blending, four bytes a pixel each, are given back
    // before the writer begins, and fit in its room; a picture that the painter finds no room for is told by the page.
    constexpr std::size_t kImageBytesPerPixel = 4;
    if (HasMemoryFor(kImageBytesPerPixel * PixelsOf(size) + WriterMemoryFor(size))) {
        return true;
    }
    lastJobTrouble = JobTrouble::NoMemory;
    return false;
}

bool HasMemoryForImage(const QImage& image) {
    if (image.isNull() || HasMemoryFor(MemoryForImage(image))) {
        return true;
    }
    lastJobTrouble = JobTrouble::NoMemory;
    return false;
}

bool DrawPageImage(QPainter& painter, const QRect& place, const QImage& image) {
    ResumeWriterWatch();
    try {
        painter.drawImage(place, image);
    } catch (const std::bad_alloc&) {
        // Qt's writer lets most of its allocations for the image fail by an exception, through code of its own that
        // has none: what it took is lost, but the document still ends, without the picture.
        lastJobTrouble = JobTrouble::NoMemory;
        return false;
    }
    if (HasAWriterRunShortOfMemory()) {
        lastJobTrouble = JobTrouble::NoMemory;
        return false;
    }
    return true;
}

DlgCommonPrintDlgC::DlgCommonPrintDlgC(QPrinter& printer, QWidget* parent)
    : QPrintDialog(&printer, parent),
      m_queue(printer.printerName()),
      m_layout(printer.pageLayout()),
      m_colourMode(printer.colorMode()) {
    setWindowTitle("ﾌﾟﾘﾝﾀの設定");
    setOptions(QAbstractPrintDialog::PrintShowPageSize);
    for (const QDialogButtonBox* buttons : findChildren<QDialogButtonBox*>(Qt::FindDirectChildrenOnly)) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
            ok->setText("決めた");
        }
        if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel)) {
            cancel->setText("やめる");
        }
    }
}

void DlgCommonPrintDlgC::accept() {
    // Qt reads the chosen printer's driver from the print server once more as it is answered, on the window thread:
    // the server is asked first, with a deadline, and one that has fallen silent cancels the setup.
    const auto* queues = findChild<QComboBox*>(kQueueList);
    const QString queue = queues != nullptr ? queues->currentText() : printer()->printerName();
    if (SendsToQueue(*printer()) && !IsAnswering(queue)) {
        reject();
        return;
    }
    QPrintDialog::accept();
}

bool DlgCommonPrintDlgC::SaySilent() {
    if (!std::exchange(m_asksNoMore, true)) {
        ShowMessage(this, "確認", kPrinterDoesNotAnswer);
    }
    return false;
}

bool DlgCommonPrintDlgC::IsAnswering(const QString& queue) {
    // Once silent, it is not asked again while the dialog closes: each question waits seconds. Nor once Qt's own
    // requests since its last answer, for the queue that was picked, have gone unanswered: the server may have fallen
    // silent in their midst, which held the window as long already.
    if (m_asksNoMore || (m_serverAnswered && PrintServerWentSilent())) {
        return SaySilent();
    }
    switch (AskPrintServer(queue)) {
    case PrintServerAnswer::Silent: return SaySilent();
    case PrintServerAnswer::NoMemory:
        // Said once, as the server's silence is: the dialog closes without asking again.
        if (!std::exchange(m_asksNoMore, true)) {
            TellPrintingLackOfMemory(this);
        }
        return false;
    case PrintServerAnswer::Yes:
    case PrintServerAnswer::NoSuchQueue:
    case PrintServerAnswer::NotRunning: break;
    }
    m_serverAnswered = true;
    return true;
}

void DlgCommonPrintDlgC::done(int result) {
    QPrinter& printer = *this->printer();
    if (result == Accepted) {
        DropJobChoices();
        KeepPrintableMargins(printer);
        // Qt's dialog takes the colour from the driver's default colour model, and colour where there is none; it
        // hides its own colour choice.
        ChooseColourMode(printer);
    } else if (printer.printerName() == m_queue || IsAnswering(m_queue)) {
        // Qt points the printer at each queue as it is picked in the list, and leaves it there on cancel.
        printer.setPrinterName(m_queue);
        printer.setPageLayout(m_layout);
        printer.setColorMode(m_colourMode);
    }
    QPrintDialog::done(result);
}

void DlgCommonPrintDlgC::showEvent(QShowEvent* event) {
    QPrintDialog::showEvent(event);
    if (m_queueShown < 0) {
        GuardQueueChoice();
    }
    ShowAnswerPictures();
    DisableJobChoices(*this);
    // Its properties come in a dialog of their own, made when first asked for.
    qApp->installEventFilter(this);
}

bool DlgCommonPrintDlgC::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && widget != this && event->type() == QEvent::Show && widget->isWindow() &&
        IsOwnedBy(*widget, *this)) {
        DisableJobChoices(*widget);
        // Qt's properties of a printer come taller than a small screen, and its least size is all of it.
        if (auto* properties = qobject_cast<QDialog*>(widget);
            properties != nullptr && !properties->property(kFittedHere).toBool()) {
            properties->setProperty(kFittedHere, true);
            ScrollOnSmallScreen(*properties);
        }
    } else if (widget != nullptr && event->type() == QEvent::EnabledChange && widget->isEnabled() &&
               widget->property(kDisabledHere).toBool()) {
        // Qt enables its controls again as another printer is picked.
        QTimer::singleShot(0, widget, [widget] { widget->setEnabled(false); });
    }
    return QPrintDialog::eventFilter(watched, event);
}

void DlgCommonPrintDlgC::GuardQueueChoice() {
    // Qt asks the print server for a queue's driver as soon as it is picked, on the window thread, where a silent
    // server would hold the window many seconds: the server is asked first, with a deadline.
    auto* queues = findChild<QComboBox*>(kQueueList);
    if (queues == nullptr) {
        return;
    }
    QObject* chooser = queues->parent();
    while (chooser != nullptr && chooser->metaObject()->indexOfMethod(kQueuePicked) < 0) {
        chooser = chooser->parent();
    }
    m_queueShown = queues->currentIndex();
    if (chooser == nullptr) {
        return;
    }
    const QMetaMethod picked = chooser->metaObject()->method(chooser->metaObject()->indexOfMethod(kQueuePicked));
    if (!disconnect(queues, QMetaMethod::fromSignal(&QComboBox::currentIndexChanged), chooser, picked)) {
        return;
    }
    connect(queues, &QComboBox::currentIndexChanged, this, [this, queues, chooser, picked](int index) {
        if (!IsAnswering(queues->itemText(index))) {
            const QSignalBlocker unchanged(queues);
            queues->setCurrentIndex(m_queueShown);
            reject();
            return;
        }
        m_queueShown = index;
        picked.invoke(chooser, Qt::DirectConnection, Q_ARG(int, index));
    });
}

void DlgCommonPrintDlgC::DisableJobChoices(const QWidget& dialog) const {
    for (const char* name : kJobControls) {
        for (QWidget* control : dialog.findChildren<QWidget*>(name)) {
            control->setEnabled(false);
            control->setProperty(kDisabledHere, true);
        }
    }
}

void DlgCommonPrintDlgC::DropJobChoices() const {
    QPrinter& printer = *this->printer();
    printer.setPrintRange(QPrinter::AllPages);
    printer.setPageRanges({});
    printer.setPageOrder(QPrinter::FirstPageFirst);
    printer.setPageOrientation(m_layout.orientation());
    QPrintEngine& engine = *printer.printEngine();
    const QStringList options = engine.property(kCupsOptions).toStringList();
    QStringList kept;
    for (qsizetype index = 0; index + 1 < options.size(); index += 2) {
        if (std::find(kJobOptions.begin(), kJobOptions.end(), options[index].toStdString()) == kJobOptions.end()) {
            kept << options[index] << options[index + 1];
        }
    }
    engine.setProperty(kCupsOptions, kept);
}

void DlgCommonPrintDlgC::ShowAnswerPictures() {
    // Qt's own dialog, with the answer buttons of ours. Qt sets up its buttons again when it is shown.
    for (const QDialogButtonBox* buttons : findChildren<QDialogButtonBox*>(Qt::FindDirectChildrenOnly)) {
        for (const auto& [role, picture] :
             {std::pair(QDialogButtonBox::Ok, "common/ok"), std::pair(QDialogButtonBox::Cancel, "common/cancel")}) {
            if (QPushButton* button = buttons->button(role)) {
                button->setIcon(PictureIcon(picture));
                button->setIconSize(kAnswerPicture);
            }
        }
    }
}
}  // namespace kuralim::desktop
