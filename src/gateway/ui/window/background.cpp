#include "gateway/ui/window/background.h"

#include <QCoreApplication>

#include <thread>

#include "gateway/core/spool/exchange.h"

namespace kuralim::gateway {

void RunInBackground(const std::function<void()>& work) {
    QObject waiter;
    bool done = false;
    const std::jthread worker([&] {
        LowerThreadPriority();
        work();
        QMetaObject::invokeMethod(
            &waiter, [&done] { done = true; }, Qt::QueuedConnection);
    });
    // Not an event loop of its own: a request to quit would end that, and a transfer must not be abandoned halfway.
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace kuralim::gateway
