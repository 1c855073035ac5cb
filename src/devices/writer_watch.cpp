#include "devices/writer_watch.h"

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kuralim::desktop {
namespace {

/// For each place of the watch in Qt's chain of handlers, the bottom first, the handler that it took the place of. A
/// handler installed during a job hands messages on to the watch beneath it and keeps it in the chain; the next job
/// puts the watch on top again, above whatever was stacked on that one, so the chain may hold it more than once.
/// A message passes each place in turn, the top first: only the top one watches, the ones beneath pass it on.
std::vector<QtMessageHandler>& Beneath() {
    static auto* beneath = new std::vector<QtMessageHandler>;
    return *beneath;
}
/// Guards Beneath, which other threads' messages read.
std::mutex& BeneathLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
/// The thread whose jobs are watched: the writer runs on it, and other threads' messages are not the writer's.
std::atomic<std::thread::id> watchedThread{};
/// Whether the user's logging rules keep Qt's own warnings out, which the writer's are among: the watch lets them
/// through to itself alone.
std::atomic<bool> warningsKeptOut = false;
/// How many places of the watch the message now logged on this thread has passed.
thread_local std::size_t passed = 0;
/// The handler left above the watch when the last job ended. Where it is still on top, the watch beneath it hears
/// every message and need not be put on top.
QtMessageHandler above = nullptr;

/// The handler that the watch's `place` from the top took the place of, nullptr for Qt's own; none where the chain
/// leads back to the watch more often than it holds it.
std::optional<QtMessageHandler> HandlerBeneath(std::size_t place) {
    const std::scoped_lock locked(BeneathLock());
    const std::vector<QtMessageHandler>& beneath = Beneath();
    if (place >= beneath.size()) {
        return std::nullopt;
    }
    return beneath[beneath.size() - 1 - place];
}

/// What the writer of each job watched has lost. For the watched thread only.
std::map<const QPrinter*, WriterLoss>& Jobs() {
    static auto* jobs = new std::map<const QPrinter*, WriterLoss>;
    return *jobs;
}

/// The writer's compression and its streams tell their failures in these words, as Qt 6.4 does: "qCompress: Not
/// enough memory", then "QPdfStream::writeCompressed: Error in compress()".
WriterLoss LossTold(const QString& message) {
    if (!message.startsWith("qCompress:") && !message.startsWith("QPdfStream::")) {
        return WriterLoss::None;
    }
    return message.contains("memory", Qt::CaseInsensitive) ? WriterLoss::Memory : WriterLoss::Other;
}

void Watch(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const std::size_t place = passed;
    if (place == 0) {
        if (std::this_thread::get_id() == watchedThread.load()) {
            if (const WriterLoss loss = LossTold(message); loss != WriterLoss::None) {
                for (auto& [job, lost] : Jobs()) {
                    // A lack of memory is what the user can mend, whatever else failed with it.
                    lost = lost == WriterLoss::Memory ? lost : loss;
                }
            }
        }
        if (type == QtWarningMsg && warningsKeptOut && context.category != nullptr &&
            std::strcmp(context.category, "default") == 0) {
            return;
        }
    }
    const std::optional<QtMessageHandler> previous = HandlerBeneath(place);
    if (!previous || *previous == nullptr) {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        return;
    }
    passed = place + 1;
    (*previous)(type, context, message);
    passed = place;
}

}  // namespace

void BeginWriterWatch(const QPrinter& job) {
    if (Jobs().empty()) {
        watchedThread = std::this_thread::get_id();
        QLoggingCategory& qts = *QLoggingCategory::defaultCategory();
        warningsKeptOut = !qts.isWarningEnabled();
        qts.setEnabled(QtWarningMsg, true);
        const std::scoped_lock locked(BeneathLock());
        const QtMessageHandler top = qInstallMessageHandler(Watch);
        if (top == Watch || (!Beneath().empty() && top == above)) {
            // It hears every message already.
            qInstallMessageHandler(top);
        } else {
            // Whether the one beneath `top` hands messages on to the watch beneath it cannot be known.
            Beneath().push_back(top);
        }
    }
    Jobs()[&job] = WriterLoss::None;
}

WriterLoss EndWriterWatch(const QPrinter& job) {
    const auto found = Jobs().find(&job);
    if (found == Jobs().end()) {
        return WriterLoss::None;
    }
    const WriterLoss loss = found->second;
    Jobs().erase(found);
    if (Jobs().empty()) {
        watchedThread = std::thread::id();
        QLoggingCategory::defaultCategory()->setEnabled(QtWarningMsg, !warningsKeptOut);
        // The rules keep them out themselves again, or let them through as they may come to do.
        warningsKeptOut = false;
        const std::scoped_lock locked(BeneathLock());
        const QtMessageHandler current = qInstallMessageHandler(Beneath().back());
        if (current == Watch) {
            Beneath().pop_back();
        } else {
            // One installed meanwhile stays; the watch passes messages on from beneath it.
            qInstallMessageHandler(current);
            above = current;
        }
    }
    return loss;
}

bool HasAWriterRunShortOfMemory() {
    return std::any_of(Jobs().begin(), Jobs().end(), [](const auto& job) { return job.second == WriterLoss::Memory; });
}

}  // namespace kuralim::desktop
