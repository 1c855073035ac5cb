#include "devices/writer_watch.h"

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace kuralim::desktop {
namespace {

/// Qt calls one handler: each handler is to call the one it found, and its owner takes it out by installing that one
/// again. Which handler is in place can only be learnt by installing another, and owners of handlers may cover the
/// watch's places, or take them out with their own, at any time. So each place of the watch is a handler of its own,
/// put on top over whatever is there, which hands messages on to the one it found for as long as anyone may call it:
/// a message that passes it, even one on its way as the chain changed, goes where it would have gone without it. A
/// place is used again once it has come back to the top and given way, for then nobody calls it any more; one taken
/// out from beneath is never known to be free, which a program would have to do hundreds of times to use them all.
constexpr std::size_t kPlaces = 256;

struct Place {
    /// The handler it took the place of, nullptr for Qt's own.
    QtMessageHandler beneath = nullptr;
    /// Whether it is in the chain, or may still be called by a handler that found it there.
    bool taken = false;
    /// When it was last given back.
    std::uint64_t givenBack = 0;
};

struct Job {
    std::thread::id thread;
    WriterLoss loss = WriterLoss::None;
};

struct Watch {
    /// Guards the rest. Held while a place is installed and told what it took the place of, so that a message of
    /// another thread that reaches it meanwhile waits for that.
    std::mutex lock;
    std::array<Place, kPlaces> places;
    std::uint64_t givenBack = 0;
    /// What the place on top would hand messages on to, as far as the watch knows.
    QtMessageHandler onTop = nullptr;
    std::map<const QPrinter*, Job> jobs;
    /// Whether the user's logging rules keep Qt's own warnings out, which the writer's are among: the watch lets them
    /// through to itself alone.
    bool warningsKeptOut = false;
};

Watch& TheWatch() {
    static auto* watch = new Watch;
    return *watch;
}

/// How many places of the watch the message now logged on this thread is passing: only the first one watches.
thread_local int passing = 0;

/// The writer's compression and its streams tell their failures in these words, as Qt 6.4 does: "qCompress: Not
/// enough memory", then "QPdfStream::writeCompressed: Error in compress()".
WriterLoss LossTold(const QString& message) {
    if (!message.startsWith("qCompress:") && !message.startsWith("QPdfStream::")) {
        return WriterLoss::None;
    }
    return message.contains("memory", Qt::CaseInsensitive) ? WriterLoss::Memory : WriterLoss::Other;
}

void Pass(std::size_t place, QtMsgType type, const QMessageLogContext& context, const QString& message) {
    Watch& watch = TheWatch();
    QtMessageHandler beneath = nullptr;
    {
        const std::scoped_lock locked(watch.lock);
        beneath = watch.places[place].beneath;
        if (passing == 0 && !watch.jobs.empty()) {
            if (const WriterLoss loss = LossTold(message); loss != WriterLoss::None) {
                for (auto& [printer, job] : watch.jobs) {
                    // Other threads' messages are not this job's writer's. A lack of memory is what the user can
                    // mend, whatever else failed with it.
                    if (job.thread == std::this_thread::get_id() && job.loss != WriterLoss::Memory) {
                        job.loss = loss;
                    }
                }
            }
            if (type == QtWarningMsg && watch.warningsKeptOut && context.category != nullptr &&
                std::strcmp(context.category, "default") == 0) {
                return;
            }
        }
    }
    ++passing;
    if (beneath == nullptr) {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    } else {
        beneath(type, context, message);
    }
    --passing;
}

template <std::size_t N>
void PlaceHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    Pass(N, type, context, message);
}

template <std::size_t... N>
constexpr std::array<QtMessageHandler, kPlaces> PlaceHandlers(std::index_sequence<N...>) {
    return {&PlaceHandler<N>...};
}
constexpr std::array<QtMessageHandler, kPlaces> kPlaceHandlers = PlaceHandlers(std::make_index_sequence<kPlaces>());

std::optional<std::size_t> PlaceOf(QtMessageHandler handler) {
    const auto* found = std::find(kPlaceHandlers.begin(), kPlaceHandlers.end(), handler);
    if (found == kPlaceHandlers.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - kPlaceHandlers.begin());
}

/// A free place for one to hand messages on to `beneath`, as far as the watch knows: one that did so before where
/// there is one, for a message of another thread that Qt had on its way to it as it was given back still goes where
/// it was to go; otherwise the one given back longest ago. For `watch.lock`'s holder.
std::optional<std::size_t> FreePlace(const Watch& watch, QtMessageHandler beneath) {
    std::optional<std::size_t> free;
    for (std::size_t place = 0; place < kPlaces; ++place) {
        const Place& each = watch.places[place];
        if (each.taken) {
            continue;
        }
        if (each.beneath == beneath) {
            return place;
        }
        if (!free || each.givenBack < watch.places[*free].givenBack) {
            free = place;
        }
    }
    return free;
}

void GiveBack(Watch& watch, std::size_t place) {
    watch.places[place].taken = false;
    watch.places[place].givenBack = ++watch.givenBack;
}

/// Puts a free place of the watch on top of the chain, over whatever is there, which it hands messages on to. None
/// where every place is taken: jobs then go unwatched. For `watch.lock`'s holder.
std::optional<std::size_t> PutOnTop(Watch& watch) {
    const std::optional<std::size_t> place = FreePlace(watch, watch.onTop);
    if (!place) {
        return std::nullopt;
    }
    watch.places[*place].taken = true;
    const QtMessageHandler found = qInstallMessageHandler(kPlaceHandlers[*place]);
    if (const std::optional<std::size_t> own = PlaceOf(found); !own) {
        watch.places[*place].beneath = found;
    } else if (*own != *place) {
        // A place of the watch on top gives way to the new one: nobody hands messages on to it any more, for whoever
        // found it beneath a handler of theirs has put it back.
        watch.places[*place].beneath = watch.places[*own].beneath;
        GiveBack(watch, *own);
    }
    watch.onTop = watch.places[*place].beneath;
    return place;
}

}  // namespace

void BeginWriterWatch(const QPrinter& job) {
    Watch& watch = TheWatch();
    const std::scoped_lock locked(watch.lock);
    if (watch.jobs.empty()) {
        QLoggingCategory& qts = *QLoggingCategory::defaultCategory();
        watch.warningsKeptOut = !qts.isWarningEnabled();
        qts.setEnabled(QtWarningMsg, true);
    }
    watch.jobs[&job] = Job{.thread = std::this_thread::get_id()};
    PutOnTop(watch);
}

void ResumeWriterWatch() {
    Watch& watch = TheWatch();
    const std::scoped_lock locked(watch.lock);
    if (!watch.jobs.empty()) {
        PutOnTop(watch);
    }
}

WriterLoss EndWriterWatch(const QPrinter& job) {
    Watch& watch = TheWatch();
    const std::scoped_lock locked(watch.lock);
    const auto found = watch.jobs.find(&job);
    if (found == watch.jobs.end()) {
        return WriterLoss::None;
    }
    const WriterLoss loss = found->second.loss;
    watch.jobs.erase(found);
    if (!watch.jobs.empty()) {
        return loss;
    }
    QLoggingCategory::defaultCategory()->setEnabled(QtWarningMsg, !watch.warningsKeptOut);
    // The rules keep them out themselves again, or let them through as they may come to do.
    watch.warningsKeptOut = false;
    // Learns what is on top by putting a place over it, and then puts back what that one hands on to: the watch's
    // places leave the chain where nothing covers them.
    const std::optional<std::size_t> probe = PutOnTop(watch);
    if (!probe) {
        return loss;
    }
    const QtMessageHandler beneath = watch.places[*probe].beneath;
    const QtMessageHandler covering = qInstallMessageHandler(beneath);
    if (covering == kPlaceHandlers[*probe]) {
        GiveBack(watch, *probe);
    } else {
        // Another thread installed one over the probe in between, which hands messages on to it: it goes back on top.
        qInstallMessageHandler(covering);
        watch.onTop = covering;
    }
    return loss;
}

bool HasAWriterRunShortOfMemory() {
    Watch& watch = TheWatch();
    const std::scoped_lock locked(watch.lock);
    return std::any_of(watch.jobs.begin(), watch.jobs.end(), [](const auto& job) {
        return job.second.thread == std::this_thread::get_id() && job.second.loss == WriterLoss::Memory;
    });
}

}  // namespace kuralim::desktop
