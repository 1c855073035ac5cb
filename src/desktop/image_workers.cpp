#include "desktop/image_workers.h"

#include <malloc.h>

#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <condition_variable>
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

/// The window thread's and one more.
constexpr int kHeaps = 2;

}  // namespace

void ShareThreadHeaps() {
    ::mallopt(M_ARENA_MAX, kHeaps);
}

void KeepImageWorkers() {
    ShareThreadHeaps();
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->setStackSize(kWorkerStackBytes);
    const int wanted = pool->maxThreadCount();
    const auto gathering = std::make_shared<Gathering>();
    for (int worker = 0; worker < wanted; ++worker) {
        pool->start([gathering] {
            std::unique_lock lock(gathering->mutex);
            ++gathering->arrived;
            gathering->changed.notify_all();
            gathering->changed.wait(lock, [&gathering] { return gathering->released; });
        });
    }
    std::unique_lock lock(gathering->mutex);
    gathering->changed.wait_for(lock, kLongestStart, [&] { return gathering->arrived == wanted; });
    // A thread that did not start takes no part later either; one at least, or a part would wait for ever.
    pool->setMaxThreadCount(std::max(gathering->arrived, 1));
    gathering->released = true;
    gathering->changed.notify_all();
}

}  // namespace kuralim::desktop
