#pragma once

#include <QSocketNotifier>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "base/descriptor.h"

namespace kuralim::desktop {

/// Runs what other threads hand back on the thread that made it, in the order given, from that thread's event loop.
/// Unlike a queued call through Qt, the hand-over goes through a lock and a descriptor that the thread checker sees, so
/// that it can tell that the data handed back was ready before it was used. This is the one way back to a window:
/// results that a window waits for instead come through a `Handover` (base/side_job.h). What has not run when the
/// object goes is dropped, even when a function that it runs destroys it.
class HandBack {
public:
    HandBack();
    HandBack(const HandBack&) = delete;
    HandBack& operator=(const HandBack&) = delete;
    ~HandBack();

    /// From any thread.
    void Post(std::function<void()> function);

private:
    void RunPosted();

    /// Its going tells the posted functions' loop, however deeply nested, that this object has gone.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
    Descriptor m_event;
    std::mutex m_mutex;
    /// Guarded by m_mutex.
    std::deque<std::function<void()>> m_posted;
    QSocketNotifier m_notifier;
};

}  // namespace kuralim::desktop
