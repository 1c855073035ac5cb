#include "desktop/waiting.h"

#include <poll.h>

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

namespace kuralim::desktop {
namespace {

bool IsReady(int descriptor, QSocketNotifier::Type type) {
    const short events = type == QSocketNotifier::Read ? POLLIN : POLLOUT;
    pollfd polled{.fd = descriptor, .events = events, .revents = 0};
    return ::poll(&polled, 1, 0) == 1;
}

bool WaitUntilReady(int descriptor, QSocketNotifier::Type type, std::optional<std::chrono::milliseconds> deadline) {
    if (IsReady(descriptor, type)) {
        return true;
    }
    QEventLoop loop;
    const QSocketNotifier ready(descriptor, type);
    QObject::connect(&ready, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    if (deadline) {
        QTimer::singleShot(*deadline, &loop, &QEventLoop::quit);
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return IsReady(descriptor, type);
}

}  // namespace

bool WaitUntilReadable(int descriptor, std::optional<std::chrono::milliseconds> deadline) {
    return WaitUntilReady(descriptor, QSocketNotifier::Read, deadline);
}

bool WaitUntilWritable(int descriptor, std::optional<std::chrono::milliseconds> deadline) {
    return WaitUntilReady(descriptor, QSocketNotifier::Write, deadline);
}

}  // namespace kuralim::desktop
