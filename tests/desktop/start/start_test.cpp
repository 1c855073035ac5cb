#include "desktop/application.h"
#include "desktop/image_workers.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QLabel>
#include <QThread>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>

#include "base/process.h"
#include "kit/qt/refused_threads.h"
#include "kit/run_of_its_own.h"

// A sanitizer starts threads through a stand-in of its own, which the kit's refusal of threads would bypass.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define KURALIM_START_OF_THREADS_OF_ITS_OWN
#endif

namespace kuralim {
namespace {

void StartsAndShowsAWindowWhereNoThreadCanStart() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Room for all that Qt maps as it starts, but not for a thread.
    const kit::NoRoomForThreads noRoom(std::size_t{256} << 20);
    std::string name = "KRSTART";
    std::array<char*, 2> argv{name.data(), nullptr};
    int argc = 1;
    // The warm-ups of the start would each begin a thread; there they are left to Qt.
    const desktop::Application application(argc, argv.data(), "KRSTART");
    EXPECT_EQ(QCoreApplication::applicationName(), "KRSTART");
    // Its text needs the fonts, which Qt then lists on this thread.
    QLabel window("ファイルを開く");
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_GT(window.sizeHint().width(), 0);
    EXPECT_FALSE(window.grab().isNull());
}

TEST(Starting, AProgramThatCannotStartAThreadStillStartsAndShowsItsWindow) {
    kit::InARunShortOfAddressSpace(StartsAndShowsAWindowWhereNoThreadCanStart);
}

#ifdef KURALIM_START_OF_THREADS_OF_ITS_OWN
/// Qt tells a thread that could not start in its log.
std::atomic<bool> toldOfAFailedStart = false;

/// A message told on another thread once the program has started, heard beneath the start's own.
constexpr const char* kToldOnceStarted = "told on another thread once started";
std::atomic<int> heardBeneath = 0;

void NoteFailedStarts(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.startsWith("QThread::start:")) {
        toldOfAFailedStart = true;
    }
    if (message == kToldOnceStarted) {
        ++heardBeneath;
    }
}
#endif

/// An X server of the test's own, which writes its display once it is ready. A death test's child runs the test
/// anew: it takes its parent's, for it would not end one of its own.
class OnAnXServerOfItsOwn : public testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (!GTEST_FLAG_GET(internal_run_death_test).empty()) {
            return;
        }
        std::array<int, 2> pipe{-1, -1};
        ASSERT_EQ(::pipe(pipe.data()), 0);
        const Descriptor ready(pipe[0]);
        m_server = Process::Start("Xvfb", {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"},
                                  {.output = "/dev/null", .killOnDestruction = true, .answers = pipe[1]});
        ::close(pipe[1]);
        if (!m_server) {
            GTEST_SKIP() << "no Xvfb";
        }
        std::string display;
        for (char byte = 0; ::read(ready.Number(), &byte, 1) == 1 && byte != '\n';) {
            display += byte;
        }
        ASSERT_FALSE(display.empty());
        qputenv("DISPLAY", (":" + display).c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
        // A session bus that refuses at once, and no bus started for the test.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:abstract=kuralim-start-test-no-bus");
    }
    void TearDown() override {
        if (m_server) {
            // Asked politely, it removes its socket.
            m_server->Terminate();
            m_server->WaitFor(std::chrono::seconds(30));
        }
    }

private:
    Result<Process> m_server = Status::Error(ENOENT);
};

/// A warning of Qt's told as the program starts; none where empty.
std::atomic<const char*> toldAsItStarts = "";

/// Starts as a program does, up to the moment its first window is shown and the session bus reached, as by the
/// first accessible name; then ends, as having started.
[[noreturn]] void StartsAndEnds() {
    // Where it waited for ever instead, the run is ended.
    ::alarm(120);
    std::string name = "KRSTART";
    std::array<char*, 2> argv{name.data(), nullptr};
    int argc = 1;
    const desktop::Application application(argc, argv.data(), "KRSTART");
    if (const char* told = toldAsItStarts; *told != '\0') {
        qWarning("%s", told);
    }
    QLabel window("ファイルを開く");
    window.setAccessibleName("ファイルを開く");
    window.show();
    QDBusConnection::sessionBus();
    std::exit(EXIT_SUCCESS);
}

constexpr const char* kWhy =
    "KRSTART: no thread can start, for want of memory or of threads: the windows cannot be shown";

TEST_F(OnAnXServerOfItsOwn, AProgramThatCannotStartAThreadEndsAndSaysWhyInsteadOfWaitingForEver) {
    if (!kit::ShortAddressSpace::kWorks) {
        GTEST_SKIP() << "a sanitizer cannot run short of address space";
    }
    EXPECT_EXIT(
        {
            const kit::NoRoomForThreads noRoom(std::size_t{256} << 20);
            StartsAndEnds();
        },
        testing::ExitedWithCode(EXIT_FAILURE), kWhy);
}

#ifdef KURALIM_START_OF_THREADS_OF_ITS_OWN
/// Room for the start's own warm-ups and all else, but not for one thread of Qt's.
struct RefusedThread {
    const char* name;
    const char* qtClass;
    bool ends;
    const char* told = "";
};

TEST_F(OnAnXServerOfItsOwn, AProgramWhoseQtThreadCannotStartEndsAndSaysWhyWhereItCouldNotServeItsWindows) {
    for (const RefusedThread& thread : {
             RefusedThread{"the reader of the window system's events", "QXcbEventQueue", true},
             RefusedThread{"the session bus's", "QDBusConnectionManager", true},
             // Picture workers: without one, no large picture would ever be drawn.
             RefusedThread{"the workers'", "QThreadPoolThread", true},
             // Threads that started all the same.
             RefusedThread{"one at its own priority", "", false,
                           "QThread::start: Cannot determine default scheduler policy"},
             RefusedThread{"one ended by force", "", false, "QThread::start: Thread termination error"},
         }) {
        SCOPED_TRACE(thread.name);
        const kit::RefusedThreads refusal(thread.qtClass);
        toldAsItStarts = thread.told;
        if (thread.ends) {
            EXPECT_EXIT(StartsAndEnds(), testing::ExitedWithCode(EXIT_FAILURE), kWhy);
        } else {
            EXPECT_EXIT(StartsAndEnds(), testing::ExitedWithCode(EXIT_SUCCESS), "");
        }
    }
    toldAsItStarts = "";
}

/// A handler put over the start's own before the start is over, as a print job's watch of its writer may be.
bool coverTheWatch = false;
QtMessageHandler beneathCover = nullptr;
std::atomic<bool> heardOnTop = false;
std::atomic<int> heardOnceStartedOnTop = 0;

/// Told on another thread whenever the handler on top is taken off while the start ends, as one may be at any time.
constexpr const char* kToldAsTakenOff = "told on another thread as the top was taken off";
std::atomic<bool> toldWhileTakenOff = false;
std::atomic<int> toldAsTakenOff = 0;
std::atomic<int> heardAsTakenOffOnTop = 0;

void HearOnTop(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith("QThread::start:")) {
        heardOnTop = true;
    }
    if (message == kToldOnceStarted) {
        ++heardOnceStartedOnTop;
    }
    if (message == kToldAsTakenOff) {
        ++heardAsTakenOffOnTop;
    }
    beneathCover(type, context, message);
}

void TellOnAnotherThread(const char* message) {
    std::thread([message] { qWarning("%s", message); }).join();
}

/// Sees the session bus's warm-up hand its end to the window thread.
class HandedOn : public QObject {
public:
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        seen = seen || (watched == qApp && event->type() == QEvent::MetaCall);
        return false;
    }
};

QtMessageHandler OnTop() {
    const QtMessageHandler current = qInstallMessageHandler(NoteFailedStarts);
    qInstallMessageHandler(current);
    return current;
}

/// Starts and shows its window, then ends as a program's main returns: the program's end must not wait for workers
/// that never started.
[[noreturn]] void StartsAndReturnsFromMain() {
    // Where it waited for ever instead, the run is ended.
    ::alarm(120);
    std::exit([] {
        std::string name = "KRSTART";
        std::array<char*, 2> argv{name.data(), nullptr};
        int argc = 1;
        const desktop::Application application(argc, argv.data(), "KRSTART");
        QLabel window("ファイルを開く");
        window.show();
        QCoreApplication::processEvents();
        // Not success, so that a lost exit code shows.
        return desktop::EndOfRun(3);
    }());
}

TEST_F(OnAnXServerOfItsOwn, AProgramWhoseWorkersCouldNotStartEndsWithItsOwnExitCode) {
    // Only the first, and none: where all are refused, the program ends as it starts.
    for (const int refusals : {1, 0}) {
        SCOPED_TRACE(refusals);
        const kit::RefusedThreads refusal(refusals == 0 ? "" : "QThreadPoolThread", refusals);
        EXPECT_EXIT(StartsAndReturnsFromMain(), testing::ExitedWithCode(3), "");
    }
}

/// Once started, the program may hold unsaved work.
void GoesOnWhereAThreadOfQtsCannotStartOnceStarted() {
    ::alarm(120);
    qInstallMessageHandler(NoteFailedStarts);
    std::string name = "KRSTART";
    std::array<char*, 2> argv{name.data(), nullptr};
    int argc = 1;
    desktop::Application application(argc, argv.data(), "KRSTART");
    HandedOn handedOn;
    application.installEventFilter(&handedOn);
    if (coverTheWatch) {
        beneathCover = qInstallMessageHandler(HearOnTop);
    }
    toldWhileTakenOff = true;
    QLabel window("ファイルを開く");
    window.show();
    for (const QDeadlineTimer deadline(std::chrono::seconds(60)); !handedOn.seen;) {
        ASSERT_FALSE(deadline.hasExpired()) << "the start never ended";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QCoreApplication::processEvents();
    toldWhileTakenOff = false;
    // The chain stays whole as the start ends: each message passes every handler once.
    EXPECT_EQ(heardAsTakenOffOnTop, toldAsTakenOff);
    TellOnAnotherThread(kToldOnceStarted);
    EXPECT_EQ(heardBeneath, 1);
    EXPECT_EQ(heardOnceStartedOnTop, coverTheWatch ? 1 : 0);
    if (coverTheWatch) {
        EXPECT_EQ(OnTop(), HearOnTop);
    }
    const kit::RefusedThreads refusal("QThread");
    QThread later;
    later.start();
    EXPECT_TRUE(toldOfAFailedStart);
    EXPECT_EQ(heardOnTop, coverTheWatch);
    EXPECT_FALSE(later.isRunning());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(OnAnXServerOfItsOwn, AProgramWhoseQtThreadCannotStartOnceStartedGoesOn) {
    for (const bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "a handler put over the start's own" : "the start's own on top");
        coverTheWatch = covered;
        kit::InARunOfItsOwn(GoesOnWhereAThreadOfQtsCannotStartOnceStarted);
    }
}
#endif

}  // namespace
}  // namespace kuralim

#ifdef KURALIM_START_OF_THREADS_OF_ITS_OWN
/// Stands in for Qt's installing of a message handler, to tell a message on another thread in the moment a handler
/// of the test's on top has been taken off, which a program's other threads may do at any time.
QtMessageHandler qInstallMessageHandler(QtMessageHandler handler) {
    static const auto install = reinterpret_cast<QtMessageHandler (*)(QtMessageHandler)>(
        ::dlsym(RTLD_NEXT, "_Z22qInstallMessageHandlerPFv9QtMsgTypeRK18QMessageLogContextRK7QStringE"));
    const QtMessageHandler found = install(handler);
    if (kuralim::toldWhileTakenOff && found == kuralim::HearOnTop && handler != kuralim::HearOnTop) {
        ++kuralim::toldAsTakenOff;
        kuralim::TellOnAnotherThread(kuralim::kToldAsTakenOff);
    }
    return found;
}
#endif
