#include "desktop/image_workers.h"

#include <malloc.h>

#include <QString>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace kuralim::desktop {
namespace {

/// A part of a picture needs a few scan lines of its own; Qt's default, the system's 8 MB, would take that much
/// address space for each of as many threads as the PC has cores.
constexpr int kWorkerStackBytes = 1024 * 1024;

/// Thread starts take well under a millisecond; one that has not come by then will not.
constexpr auto kLongestStart = std::chrono::seconds(10);

/// Holds every worker until all have come, so that each part of the gathering has a thread of its own.
struct Gathering {
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    bool released = false;
};

/// Qt tells a thread that could not start only in its log, and then counts it as busy for good.
std::atomic<int> failedStarts = 0;
/// Those of the last start of the workers, for the program's end.
std::atomic<bool> workerMissing = false;
/// Given on the window thread, as the program's main returns.
std::optional<int> endOfRunCode;
QtMessageHandler handlerBefore = nullptr;
/// The thread that starts the workers; a thread of Qt's that another starts meanwhile, such as the session bus's,
/// is no worker.
std::atomic<QThread*> starter = nullptr;

void CountFailedStarts(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (TellsAThreadNotStarted(message) && QThread::currentThread() == starter) {
        // The pool does without it: no fault to pass on to a handler that would end a program still starting.
        ++failedStarts;
        return;
    }
    // Qt gives its own where there was none before.
    if (handlerBefore != nullptr) {
        handlerBefore(type, context, message);
    }
}

/// The window thread's and one more.
constexpr int kHeaps = 2;

}  // namespace

void ShareThreadHeaps() {
    ::mallopt(M_ARENA_MAX, kHeaps);
}

bool TellsAThreadNotStarted(const QString& message) {
    return message.startsWith(QLatin1String("QThread::start: Thread creation error")) ||
           message.startsWith(QLatin1String("QThread::start: Thread stack size error"));
}

bool KeepImageWorkers() {
    ShareThreadHeaps();
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->setStackSize(kWorkerStackBytes);
    const int wanted = pool->maxThreadCount();
    const auto gathering = std::make_shared<Gathering>();
    failedStarts = 0;
    starter = QThread::currentThread();
    handlerBefore = qInstallMessageHandler(CountFailedStarts);
    for (int worker = 0; worker < wanted; ++worker) {
        pool->start([gathering] {
            std::unique_lock lock(gathering->mutex);
            ++gathering->arrived;
            gathering->changed.notify_all();
            gathering->changed.wait(lock, [&gathering] { return gathering->released; });
        });
    }
    // Put back as found: this runs once, on the main thread as the program starts, and nothing else puts one on
    // meanwhile (the start's own watch went on before, on this thread; a print job's only comes later).
    qInstallMessageHandler(handlerBefore);
    const int started = wanted - failedStarts;
    workerMissing = started < wanted;
    std::unique_lock lock(gathering->mutex);
    gathering->changed.wait_for(lock, kLongestStart, [&] { return gathering->arrived >= started; });
    // Qt counts a thread that did not start among the busy ones for as long as the program runs, and gives a part to
    // none beyond the most: those that started take every part. Where none did, one more may be tried when a part
    // comes, or the part would wait for ever.
    if (gathering->arrived == 0) {
        pool->setMaxThreadCount(wanted + 1);
    }
    gathering->released = true;
    gathering->changed.notify_all();
    return started > 0 || wanted == 0;
}

void EndWhereWorkersAreMissing(int exitCode) {
    if (workerMissing) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
}

int EndOfRun(int exitCode) {
    endOfRunCode = exitCode;
    return exitCode;
}

std::optional<int> EndOfRunCode() {
    return endOfRunCode;
}

}  // namespace kuralim::desktop
