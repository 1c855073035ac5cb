#pragma once

#include <QSocketNotifier>
#include <deque>
#include <functional>
#include <mutex>

#include "base/descriptor.h"

namespace kuralim::desktop {

/// Runs what other threads hand back on the thread that made it, in the order given, from that thread's event loop.
/// Unlike a queued call through Qt, the hand-over goes through a lock and a descriptor that the thread checker sees, so
/// that it can tell that the data handed back was ready before it was used. What has not run when the object goes is
/// dropped.
class HandBack {
public:
    HandBack();
    HandBack(const HandBack&) = delete;
    HandBack& operator=(const HandBack&) = delete;
    ~HandBack();

    /// From any thread. The function must not destroy this object.
    void Post(std::function<void()> function);

private:
    void RunPosted();

    Descriptor m_event;
    std::mutex m_mutex;
    /// Guarded by m_mutex.
    std::deque<std::function<void()>> m_posted;
    QSocketNotifier m_notifier;
};

}  // namespace kuralim::desktop
