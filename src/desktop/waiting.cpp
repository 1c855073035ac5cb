#include "desktop/waiting.h"

#include <poll.h>

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

namespace kuralim::desktop {
namespace {

bool IsReadable(int descriptor) {
    pollfd polled{.fd = descriptor, .events = POLLIN, .revents = 0};
    return ::poll(&polled, 1, 0) == 1;
}

}  // namespace

bool WaitUntilReadable(int descriptor, std::optional<std::chrono::milliseconds> deadline) {
    if (IsReadable(descriptor)) {
        return true;
    }
    QEventLoop loop;
    const QSocketNotifier readable(descriptor, QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    if (deadline) {
        QTimer::singleShot(*deadline, &loop, &QEventLoop::quit);
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return IsReadable(descriptor);
}

}  // namespace kuralim::desktop
