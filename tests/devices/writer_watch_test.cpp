#include <gmock/gmock.h>

#include <QLoggingCategory>
#include <QPainter>
#include <QPrinter>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/places.h"
#include "devices/printer.h"
#include "devices/writer_watch.h"
#include "kit/qt/failing_writer.h"
#include "kit/qt/print_server.h"

namespace kuralim::desktop {
namespace {

using Queue = kit::PrintServer::Queue;

constexpr char kNoMemory[] = "qCompress: Not enough memory";
constexpr char kNoStream[] = "QPdfStream::writeCompressed: Error in deflate()";

/// What reached the handler that the program had before its jobs.
QStringList heard;
void Hear(QtMsgType, const QMessageLogContext&, const QString& message) {
    heard.append(message);
}

void LogOnAnotherThread(const char* text) {
    std::thread([text] { qWarning("%s", text); }).join();
}

/// The program's own handler, and logging rules as the user set them.
class WriterWatch : public testing::Test {
protected:
    WriterWatch() {
        server.Use();
        m_before = qInstallMessageHandler(Hear);
        heard.clear();
    }
    ~WriterWatch() override {
        qInstallMessageHandler(m_before);
        QLoggingCategory::setFilterRules({});
    }

    /// A job begun on the default queue, with a line drawn.
    std::unique_ptr<QPrinter> Begin(QPainter& painter) const {
        std::unique_ptr<QPrinter> printer = OpenDefaultPrinter().printer;
        EXPECT_TRUE(printer && BeginJob(painter, *printer));
        painter.drawText(QPoint(100, 100), "作文");
        return printer;
    }

    /// Whether the program's handler is the one installed now; it stays so.
    static bool HandlerIsTheProgramsOwn() { return qInstallMessageHandler(Hear) == Hear; }

    const kit::PrintServer server{Queue::Colour};

private:
    QtMessageHandler m_before = nullptr;
};

// Qt's writer loses a stream that it cannot compress, as a page's contents or a font at a new sheet or at the end,
// with nothing but a warning.
TEST_F(WriterWatch, ALossLoggedAnywhereInAJobRefusesItLeavesNothingAndGivesTheUsersHandlerAndRulesBack) {
    const struct {
        const char* logged;
        JobTrouble trouble;
        bool warningsOff;
        bool abandoned;
    } cases[] = {
        {kNoMemory, JobTrouble::NoMemory, false, false},
        {kNoStream, JobTrouble::Other, false, false},
        {kNoMemory, JobTrouble::NoMemory, true, false},
        {kNoMemory, JobTrouble::NoMemory, true, true},
    };
    int printed = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(std::string(each.logged) + (each.warningsOff ? ", warnings off" : "") +
                     (each.abandoned ? ", abandoned" : ""));
        QLoggingCategory::setFilterRules(each.warningsOff ? "default.warning=false" : "");
        heard.clear();
        QPainter painter;
        const std::unique_ptr<QPrinter> printer = Begin(painter);
        qWarning("%s", each.logged);
        qWarning("other");
        LogOnAnotherThread("from another thread");
        if (each.abandoned) {
            AbandonJob(*printer, painter);
        } else {
            EXPECT_FALSE(EndJob(painter, *printer));
            EXPECT_EQ(LastJobTrouble(), each.trouble);
        }
        EXPECT_TRUE(server.PrinterOf(printed + 1).isEmpty()) << "the job was sent";
        EXPECT_THAT(ListFiles(TempFolder(), "PRN*"), testing::IsEmpty()) << "the job's document stays behind";
        EXPECT_EQ(heard, each.warningsOff ? QStringList() : QStringList({each.logged, "other", "from another thread"}));
        EXPECT_TRUE(HandlerIsTheProgramsOwn());
        EXPECT_EQ(QLoggingCategory::defaultCategory()->isWarningEnabled(), !each.warningsOff);

        // The next job has nothing of it.
        QPainter next;
        const std::unique_ptr<QPrinter> again = Begin(next);
        EXPECT_TRUE(EndJob(next, *again));
        EXPECT_FALSE(server.Sheets(++printed).isEmpty());
    }
}

TEST_F(WriterWatch, OnlyItsOwnThreadsLossFailsAJobAndEachJobHearsUntilItEnds) {
    QPainter first;
    const std::unique_ptr<QPrinter> firstPrinter = Begin(first);
    QPainter second;
    const std::unique_ptr<QPrinter> secondPrinter = Begin(second);
    // Other threads' are not the writer's.
    LogOnAnotherThread(kNoMemory);
    LogOnAnotherThread(kNoStream);
    qWarning("QPainter: a warning of no loss");
    EXPECT_TRUE(EndJob(first, *firstPrinter));
    EXPECT_FALSE(server.Sheets(1).isEmpty());
    EXPECT_THAT(heard, testing::ElementsAre(kNoMemory, kNoStream, "QPainter: a warning of no loss"));
    // The job still open still hears its writer.
    qWarning("%s", kNoMemory);
    EXPECT_FALSE(EndJob(second, *secondPrinter));
    EXPECT_EQ(LastJobTrouble(), JobTrouble::NoMemory);
    EXPECT_TRUE(server.PrinterOf(2).isEmpty());
    EXPECT_TRUE(HandlerIsTheProgramsOwn());
}

/// What reached a handler installed during a job, which hands each message on to the one before it.
QStringList heardAbove;
QtMessageHandler beneathAbove = nullptr;
void HearAbove(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    heardAbove.append(message);
    beneathAbove(type, context, message);
}

TEST_F(WriterWatch, AHandlerInstalledDuringAJobHearsEachMessageOnceAsDoesTheOneBeforeItThroughTheNextJobs) {
    for (int job = 1; job <= 3; ++job) {
        SCOPED_TRACE(job);
        QLoggingCategory::setFilterRules("default.warning=false");
        QPainter painter;
        const std::unique_ptr<QPrinter> printer = Begin(painter);
        if (job == 1) {
            beneathAbove = qInstallMessageHandler(HearAbove);
        }
        // Still heard, through the handler above.
        qWarning("%s", kNoMemory);
        EXPECT_FALSE(EndJob(painter, *printer));
        EXPECT_EQ(LastJobTrouble(), JobTrouble::NoMemory);
        // The user's rules let warnings through again.
        QLoggingCategory::setFilterRules({});
        heard.clear();
        heardAbove.clear();
        qWarning("after");
        EXPECT_EQ(heardAbove, QStringList({"after"}));
        EXPECT_EQ(heard, QStringList({"after"}));
    }
    qInstallMessageHandler(beneathAbove);
}

TEST_F(WriterWatch, AHandlerThatTakesThePlaceOfTheOneInstalledDuringAJobLeavesTheNextJobWatched) {
    QPainter painter;
    {
        const std::unique_ptr<QPrinter> printer = Begin(painter);
        beneathAbove = qInstallMessageHandler(HearAbove);
        EXPECT_TRUE(EndJob(painter, *printer));
    }
    // The watch beneath the handler above goes out of the chain with it.
    qInstallMessageHandler(Hear);
    const std::unique_ptr<QPrinter> printer = Begin(painter);
    heard.clear();
    qWarning("%s", kNoMemory);
    EXPECT_FALSE(EndJob(painter, *printer));
    EXPECT_EQ(LastJobTrouble(), JobTrouble::NoMemory);
    EXPECT_EQ(heard, QStringList({kNoMemory}));
    EXPECT_TRUE(HandlerIsTheProgramsOwn());
}

// The writer writes the job's fonts as it ends, after its last step: a handler taken out since then, and the watch's
// place beneath it with it, leaves the job hearing what the writer loses of them all the same.
TEST_F(WriterWatch, AFontLostAsTheJobEndsAfterAHandlerWasTakenOutIsHeard) {
    beneathAbove = qInstallMessageHandler(HearAbove);
    QPainter painter;
    const std::unique_ptr<QPrinter> printer = Begin(painter);
    qInstallMessageHandler(beneathAbove);
    // Glyphs of a font of more than the megabyte that the failing writer still compresses.
    const QRect sheet = painter.window();
    constexpr int kRows = 210;
    for (int row = 0; row < kRows; ++row) {
        QString kanji;
        for (int each = 0; each < 100; ++each) {
            kanji.append(QChar(static_cast<char16_t>(0x4e00 + row * 100 + each)));
        }
        painter.drawText(QRect(0, sheet.height() * row / kRows, sheet.width(), sheet.height() / kRows),
                         Qt::TextDontClip, kanji);
    }
    heardAbove.clear();
    const kit::FailingWriter shortOfMemory(kit::FailingWriter::Lack::Logged);
    EXPECT_FALSE(EndJob(painter, *printer));
    EXPECT_TRUE(shortOfMemory.Struck());
    EXPECT_EQ(LastJobTrouble(), JobTrouble::NoMemory);
    EXPECT_TRUE(server.PrinterOf(1).isEmpty()) << "the job was sent";
    EXPECT_THAT(heard, testing::Contains(kNoMemory));
    EXPECT_THAT(heardAbove, testing::IsEmpty()) << "the handler taken out";
    EXPECT_TRUE(HandlerIsTheProgramsOwn());
}

/// What reached a handler stacked over the one installed during a job, after it, which hands messages on as well.
QStringList heardOnTop;
QtMessageHandler beneathOnTop = nullptr;
void HearOnTop(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    heardOnTop.append(message);
    beneathOnTop(type, context, message);
}

TEST_F(WriterWatch, AHandlerStackedOverTheOneInstalledDuringAJobLeavesEachMessageHeardOnceByEveryHandler) {
    QPainter painter;
    {
        const std::unique_ptr<QPrinter> printer = Begin(painter);
        beneathAbove = qInstallMessageHandler(HearAbove);
        EXPECT_TRUE(EndJob(painter, *printer));
    }
    beneathOnTop = qInstallMessageHandler(HearOnTop);
    for (int job = 2; job <= 3; ++job) {
        SCOPED_TRACE(job);
        const std::unique_ptr<QPrinter> printer = Begin(painter);
        heard.clear();
        heardAbove.clear();
        heardOnTop.clear();
        qWarning("%s", kNoMemory);
        LogOnAnotherThread("from another thread");
        EXPECT_FALSE(EndJob(painter, *printer));
        EXPECT_EQ(LastJobTrouble(), JobTrouble::NoMemory);
        qWarning("after");
        const QStringList each({kNoMemory, "from another thread", "after"});
        EXPECT_EQ(heardOnTop, each);
        EXPECT_EQ(heardAbove, each);
        EXPECT_EQ(heard, each) << "the handler before the jobs";
    }
    qInstallMessageHandler(beneathOnTop);
    qInstallMessageHandler(beneathAbove);
}

/// Handlers of other parts of the program: each is installed over whatever is in place, hands messages on to the one
/// it found, and is taken out by putting that one back.
struct Stacked {
    QtMessageHandler found = nullptr;
    QStringList heard;
};
std::array<Stacked, 2> stacked;
template <std::size_t N>
void HearStacked(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    stacked[N].heard.append(message);
    stacked[N].found(type, context, message);
}
constexpr std::array<QtMessageHandler, 2> kStacked = {HearStacked<0>, HearStacked<1>};

/// What the program's handlers would hear without print jobs: Qt's one place, as each installation and taking out
/// leaves it, walked down from the top for each message.
class ChainWithoutJobs {
public:
    void Put(std::size_t handler) {
        m_found[handler] = m_top;
        m_top = static_cast<int>(handler);
    }
    void Take(std::size_t handler) { m_top = m_found[handler]; }
    void Log(const QString& message) {
        for (int handler = m_top; handler != kHear; handler = m_found[static_cast<std::size_t>(handler)]) {
            heardBy[static_cast<std::size_t>(handler)].append(message);
        }
        heardByHear.append(message);
    }

    std::array<QStringList, 2> heardBy;
    QStringList heardByHear;

private:
    static constexpr int kHear = -1;
    int m_top = kHear;
    std::array<int, 2> m_found{kHear, kHear};
};

enum class Step {
    PutU,
    TakeU,
    PutV,
    TakeV,
    Begin1,
    Begin2,
    Sheet1,
    Sheet2,
    /// The writer tells a loss.
    Lose,
    Log,
    End1,
    End2,
};

// Handlers installed and taken out in any order around, during and between jobs: every message reaches each handler
// of the chain the program would have without the jobs once, and each job hears its writer's losses after any of its
// steps, the sheets and its end among them.
TEST_F(WriterWatch, HandlersPutAndTakenInAnyOrderAroundJobsHearEachMessageOnceAndEachJobHearsItsWriter) {
    using enum Step;
    const struct {
        const char* name;
        std::vector<Step> steps;
    } rows[] = {
        {"put before, taken during, over one left from a job",
         {Begin1, PutV, End1, PutU, Begin1, Log, TakeU, Log, Sheet1, Lose, Log, End1, Log, TakeV, Log}},
        {"put before, taken during", {PutU, Begin1, Log, TakeU, Log, Sheet1, Lose, Log, End1, Log}},
        {"put before, taken after", {PutU, Begin1, Lose, Log, End1, Log, TakeU, Log, Begin1, Lose, End1, Log}},
        {"put and taken during", {Begin1, PutU, Lose, Log, TakeU, Log, Sheet1, Log, End1, Log}},
        {"put during, taken after", {Begin1, PutU, Log, End1, Log, TakeU, Log, Begin1, Lose, End1, Log}},
        {"put in one job, taken in the next", {Begin1, PutU, End1, Log, Begin1, Log, TakeU, Sheet1, Lose, End1, Log}},
        {"put between jobs", {Begin1, End1, PutU, Begin1, Lose, Log, End1, TakeU, Log, Begin1, Log, End1, Log}},
        {"two put during, taken after in turn",
         {Begin1, PutU, PutV, Lose, Log, End1, Log, TakeV, Log, TakeU, Log, Begin1, Lose, End1, Log}},
        {"two put, the lower taken first",
         {PutU, Begin1, PutV, Log, TakeU, Log, Sheet1, Lose, Log, TakeV, Log, End1, Log, Begin1, Lose, End1, Log}},
        {"nested, put in the first, taken in the second",
         {Begin1, PutU, Begin2, Log, End1, Log, TakeU, Sheet2, Lose, End2, Log}},
        {"nested, put before, taken between their ends",
         {PutU, Begin1, Begin2, Log, End2, TakeU, Log, Sheet1, Lose, Log, End1, Log}},
        {"nested, put in the second, taken after both",
         {Begin1, Begin2, PutU, Lose, End1, Log, End2, Log, TakeU, Log, Begin2, Lose, End2, Log}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ChainWithoutJobs chain;
        heard.clear();
        for (Stacked& each : stacked) {
            each.heard.clear();
        }
        std::array<QPainter, 2> painters;
        std::array<std::unique_ptr<QPrinter>, 2> printers;
        std::array<bool, 2> lost{};
        int logged = 0;
        for (const Step step : row.steps) {
            const auto handler = static_cast<std::size_t>(step == PutV || step == TakeV);
            const std::size_t job = step == Begin2 || step == Sheet2 || step == End2;
            switch (step) {
            case PutU:
            case PutV:
                stacked[handler].found = qInstallMessageHandler(kStacked[handler]);
                chain.Put(handler);
                break;
            case TakeU:
            case TakeV:
                qInstallMessageHandler(stacked[handler].found);
                chain.Take(handler);
                break;
            case Begin1:
            case Begin2: printers[job] = Begin(painters[job]); break;
            case Sheet1:
            case Sheet2: EXPECT_TRUE(NewSheet(*printers[job])); break;
            case Lose:
                qWarning("%s", kNoMemory);
                chain.Log(kNoMemory);
                for (std::size_t open = 0; open < printers.size(); ++open) {
                    lost[open] = lost[open] || printers[open] != nullptr;
                }
                break;
            case Log: {
                const QString message = QString("message %1").arg(++logged);
                qWarning("%s", qPrintable(message));
                chain.Log(message);
                break;
            }
            case End1:
            case End2:
                SCOPED_TRACE(job + 1);
                EXPECT_EQ(EndJob(painters[job], *printers[job]), !lost[job]) << "a lost picture goes unheard";
                EXPECT_EQ(LastJobTrouble(), lost[job] ? JobTrouble::NoMemory : JobTrouble::None);
                printers[job].reset();
                lost[job] = false;
                break;
            }
        }
        EXPECT_EQ(stacked[0].heard, chain.heardBy[0]) << "U";
        EXPECT_EQ(stacked[1].heard, chain.heardBy[1]) << "V";
        EXPECT_EQ(heard, chain.heardByHear) << "the handler before them";
        qInstallMessageHandler(Hear);
    }
}

/// A handler that holds a message of another thread on its way down the chain until it is let go.
struct Holding {
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false;
    bool letGo = false;
    int heard = 0;
    QtMessageHandler found = nullptr;
};
Holding holding;
void Hold(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        std::unique_lock locked(holding.lock);
        ++holding.heard;
        holding.holding = true;
        holding.changed.notify_all();
        holding.changed.wait_for(locked, std::chrono::minutes(1), [] { return holding.letGo; });
    }
    holding.found(type, context, message);
}

// A job that begins while a message of another thread is on its way through a handler stacked over one of the watch's
// places leaves the message on its way to the handlers beneath, each once.
TEST_F(WriterWatch, AMessageOnItsWayDownTheChainAsAJobBeginsReachesEachHandlerOnce) {
    QPainter painter;
    {
        const std::unique_ptr<QPrinter> printer = Begin(painter);
        stacked[0].found = qInstallMessageHandler(kStacked[0]);
        EXPECT_TRUE(EndJob(painter, *printer));
    }
    holding.holding = holding.letGo = false;
    holding.heard = 0;
    holding.found = qInstallMessageHandler(Hold);
    stacked[0].heard.clear();
    heard.clear();
    std::thread onItsWay([] { qWarning("on its way"); });
    {
        std::unique_lock locked(holding.lock);
        ASSERT_TRUE(holding.changed.wait_for(locked, std::chrono::minutes(1), [] { return holding.holding; }));
    }
    const std::unique_ptr<QPrinter> printer = Begin(painter);
    {
        const std::scoped_lock locked(holding.lock);
        holding.letGo = true;
        holding.changed.notify_all();
    }
    onItsWay.join();
    EXPECT_TRUE(EndJob(painter, *printer));
    EXPECT_EQ(holding.heard, 1);
    EXPECT_EQ(stacked[0].heard, QStringList({"on its way"}));
    EXPECT_EQ(heard, QStringList({"on its way"}));
    qInstallMessageHandler(holding.found);
    qInstallMessageHandler(stacked[0].found);
}

/// Counts what reaches each of a chain of handlers, the lowest of which hands nothing on; the others hand it on.
std::array<std::atomic<int>, 3> counted{};
std::array<QtMessageHandler, 3> countedFound{};
template <std::size_t N>
void Count(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    ++counted[N];
    if (N > 0) {
        countedFound[N](type, context, message);
    }
}

// Jobs begun and ended on two threads at once, while a third logs without end, the watch already in the chain
// beneath a handler: each thread's jobs hear their own losses, and every message reaches each handler once.
TEST_F(WriterWatch, JobsOnTwoThreadsAtOnceWhileAThirdLogsHearTheirOwnLossesAndLeaveEachMessageHeardOnce) {
    countedFound[0] = qInstallMessageHandler(Count<0>);
    {
        QPainter painter;
        const std::unique_ptr<QPrinter> printer = Begin(painter);
        countedFound[1] = qInstallMessageHandler(Count<1>);
        EXPECT_TRUE(EndJob(painter, *printer));
    }
    countedFound[2] = qInstallMessageHandler(Count<2>);
    for (std::atomic<int>& each : counted) {
        each = 0;
    }
    std::atomic<int> logged = 0;
    std::atomic<int> working = 2;
    std::atomic<int> misheard = 0;
    std::thread logging([&] {
        while (working > 0) {
            qWarning("busy");
            ++logged;
        }
    });
    const auto jobs = [&](const QPrinter& job) {
        constexpr int kJobs = 20000;
        for (int each = 0; each < kJobs; ++each) {
            BeginWriterWatch(job);
            const bool loses = each % 2 == 1;
            if (loses) {
                qWarning("%s", kNoMemory);
                ++logged;
            }
            misheard += EndWriterWatch(job) != (loses ? WriterLoss::Memory : WriterLoss::None);
        }
        --working;
    };
    const QPrinter first;
    const QPrinter second;
    std::thread other([&] { jobs(second); });
    jobs(first);
    other.join();
    logging.join();
    EXPECT_EQ(misheard, 0);
    EXPECT_EQ(counted[2], logged);
    EXPECT_EQ(counted[1], logged);
    EXPECT_EQ(counted[0], logged) << "the lowest handler";
    qInstallMessageHandler(countedFound[2]);
    qInstallMessageHandler(countedFound[1]);
    qInstallMessageHandler(countedFound[0]);
}

}  // namespace
}  // namespace kuralim::desktop
