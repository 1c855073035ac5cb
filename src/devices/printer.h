#pragma once

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <cstddef>
#include <memory>

namespace kuralim::desktop {

/// Pages are drawn for a printer no finer than this; at its own resolution one could take hundreds of megabytes.
inline constexpr int kFinestPageImageDpi = 300;

/// Said, under a caption of the program's own, when the print server has not answered in time.
inline constexpr char kPrinterDoesNotAnswer[] =
    "ﾌﾟﾘﾝﾀから応答がありません。\nﾌﾟﾘﾝﾀの電源と接続を確かめてから、もう一度印刷してください。";

/// What the printer's setup says, under "確認", where the program has not the memory to ask the print server, for the
/// rest of the program's run: each program tells a lack of memory in printing in words of its own.
void WordPrintingLackOfMemory(QString text);
/// Says it over `parent`.
void TellPrintingLackOfMemory(QWidget* parent);

/// Why there is no printer to print on.
enum class PrinterTrouble {
    None,
    /// There is no printer, or none of them is the system's default.
    NoDefault,
    /// The print server has not answered in time.
    NoAnswer,
    /// The program ran short of memory as it looked for the printer: CUPS then finds no printer at all.
    NoMemory,
};

struct OpenedPrinter {
    /// Null unless `trouble` is None.
    std::unique_ptr<QPrinter> printer;
    PrinterTrouble trouble = PrinterTrouble::None;
};

/// The system's default printer, on the paper that its queue takes by default. Asks the print server first, so that
/// one that does not answer holds the window thread up for no more than a few seconds.
OpenedPrinter OpenDefaultPrinter();

/// Whether the paper is smaller than JIS B5 in both directions, however it is turned.
bool IsSmallerThanB5(const QPageSize& paper);

/// The scale at which to draw a page of `pageSize` units for a cell of a device with `deviceDpi`.
double PageImageScale(QSize pageSize, QSize cell, int deviceDpi);

/// Draws a frame of one device pixel along the inside of `outline`, in the pen's colour, as a line on every sheet.
/// Qt's print engine draws the painter's own pen of that width as a thin fill on a job's first sheet, which comes out
/// as a grey hairline, and as a line on the later ones.
void DrawFrame(QPainter& painter, const QRect& outline);

/// Begins a job as QPainter::begin does, but only while the printer's queue is still there and its server answers: Qt
/// would take the job and drop it without a word once the queue or the print server has gone. A job for a queue is
/// drawn into a file of the temporary folder, and the printer prints to that file until the job ends; what it is to
/// send the queue is taken from the printer now, so set copies, paper and options before.
bool BeginJob(QPainter& painter, QPrinter& printer);

/// Ends a job that BeginJob has begun, as QPainter::end does, and tells whether the printer's queue took it. The
/// document is written on this thread and sent to the queue on a worker: the windows repaint meanwhile and take no
/// input, and a print server that has fallen silent holds them for its deadline. A document that Qt's writer left a
/// part out of, telling it only in its log (writer_watch.h), is not sent.
bool EndJob(QPainter& painter, QPrinter& printer);

/// Why the last job that BeginJob began or EndJob ended on this thread did not reach its queue, where the program
/// has words of its own for it.
enum class JobTrouble {
    None,
    /// The disk of the temporary folder, where the document is written, is full.
    NoRoom,
    /// The program ran out of memory.
    NoMemory,
    /// Anything else: the queue refused it, or the server failed or fell silent.
    Other,
};
JobTrouble LastJobTrouble();

/// Goes on to the next sheet of a job as QPrinter::newPage does, once Qt's writer has the memory to write out the
/// sheet before: it ends the program where it finds none. Where it has not, LastJobTrouble says so, and the job is to
/// be abandoned.
bool NewSheet(QPrinter& printer);

/// Ends a job that `painter` has begun, so that nothing of it is printed. The printer is of no further use.
void AbandonJob(QPrinter& printer, QPainter& painter);

/// Whether the writer of a job has the memory to take `image` into its document, where it copies and compresses the
/// pixels. Where it has not, LastJobTrouble says so, and the job is to be abandoned.
bool HasMemoryForImage(const QImage& image);
/// The memory that HasMemoryForImage asks for: what the writer takes beyond the image itself, whatever its pixels.
std::size_t MemoryForImage(const QImage& image);
/// Whether a page image of `size` can be drawn and then taken into a job's document: the image itself, what Qt's
/// painter takes as it shrinks and blends a picture over it, and what HasMemoryForImage asks for. Where it cannot,
/// LastJobTrouble says so. Asked before each page is drawn, so that a page too fine for the memory left can be drawn
/// coarser instead, and none is drawn only for the writer to find no room for it.
bool HasMemoryToDrawPage(QSize size);
/// Draws a page image into a job's document, once HasMemoryForImage has found the memory for it. False where the
/// writer has run short all the same as it took the image in, as when another program took the memory meanwhile:
/// LastJobTrouble says so, and the job is to be abandoned.
bool DrawPageImage(QPainter& painter, const QRect& place, const QImage& image);

/// Lets the user choose another printer, its paper and the copies, and nothing else: which pages, in which order and
/// how many to a sheet are the program's to say, and so is the orientation, which the caller sets afterwards.
/// Once answered, the printer prints in colour wherever its queue can; cancelled, it is as it was. While the print
/// server is silent, picking a queue or answering says so and cancels; a queue picked before the server fell silent
/// then stays, for only the server could point the printer back.
class DlgCommonPrintDlgC : public QPrintDialog {
public:
    DlgCommonPrintDlgC(QPrinter& printer, QWidget* parent);

    void accept() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GuardQueueChoice();
    /// Asks the print server whether it answers for `queue`, and says so once when it does not.
    bool IsAnswering(const QString& queue);
    /// Says once that the server does not answer; false.
    bool SaySilent();
    void ShowAnswerPictures();
    void DisableJobChoices(const QWidget& dialog) const;
    void DropJobChoices() const;

    const QString m_queue;
    const QPageLayout m_layout;
    const QPrinter::ColorMode m_colourMode;
    /// The queue that Qt's dialog was last let to take; -1 until the dialog is first shown.
    int m_queueShown = -1;
    /// Set once the server was silent, or the program short of memory, and said so: the server is asked no more.
    bool m_asksNoMore = false;
    /// Whether the server has answered a question of this dialog.
    bool m_serverAnswered = false;
};

}  // namespace kuralim::desktop
