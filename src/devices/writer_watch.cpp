#include "devices/writer_watch.h"

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

namespace kuralim::desktop {
namespace {

/// The handler that the watch took the place of; read on every thread that logs.
std::atomic<QtMessageHandler> previousHandler = nullptr;
/// The thread whose jobs are watched: the writer runs on it, and other threads' messages are not the writer's.
std::atomic<std::thread::id> watchedThread{};
/// Whether the user's logging rules keep Qt's own warnings out, which the writer's are among: the watch lets them
/// through to itself alone.
std::atomic<bool> warningsKeptOut = false;
/// Set while a message goes on to the handler before, which may lead back here.
thread_local bool forwarding = false;
/// Whether the watch is among Qt's handlers, on top or beneath one installed during a job, which hands messages on to
/// it. It is not installed again while it is there: it would come twice in the chain.
bool inChain = false;
/// The handler left above the watch when the last job ended. Where another has taken its place since, the chain was
/// replaced and the watch is out of it.
QtMessageHandler above = nullptr;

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
    const QtMessageHandler previous = previousHandler.load();
    if (previous == nullptr || forwarding) {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        return;
    }
    forwarding = true;
    previous(type, context, message);
    forwarding = false;
}

}  // namespace

void BeginWriterWatch(const QPrinter& job) {
    if (Jobs().empty()) {
        watchedThread = std::this_thread::get_id();
        QLoggingCategory& qts = *QLoggingCategory::defaultCategory();
        warningsKeptOut = !qts.isWarningEnabled();
        qts.setEnabled(QtWarningMsg, true);
        const QtMessageHandler top = qInstallMessageHandler(Watch);
        if (inChain && top == above) {
            qInstallMessageHandler(top);
        } else if (top != Watch) {
            previousHandler = top;
        }
        inChain = true;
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
        const QtMessageHandler current = qInstallMessageHandler(previousHandler.load());
        inChain = current != Watch;
        above = current;
        if (inChain) {
            // One installed meanwhile stays; the watch passes messages on from beneath it.
            qInstallMessageHandler(current);
        }
    }
    return loss;
}

bool HasAWriterRunShortOfMemory() {
    return std::any_of(Jobs().begin(), Jobs().end(), [](const auto& job) { return job.second == WriterLoss::Memory; });
}

}  // namespace kuralim::desktop
