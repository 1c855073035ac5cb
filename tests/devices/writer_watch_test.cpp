#include <gmock/gmock.h>

#include <QLoggingCategory>
#include <QPainter>
#include <QPrinter>
#include <memory>
#include <thread>

#include "base/files.h"
#include "base/places.h"
#include "devices/printer.h"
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

}  // namespace
}  // namespace kuralim::desktop
