#include "desktop/waiting.h"

#include <poll.h>

#include <algorithm>
#include <vector>

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace kuralim::desktop {
namespace {

bool IsReady(int descriptor, QSocketNotifier::Type type) {
    const short events = type == QSocketNotifier::Read ? POLLIN : POLLOUT;
    pollfd polled{.fd = descriptor, .events = events, .revents = 0};
    return ::poll(&polled, 1, 0) == 1;
}

bool IsUserInput(const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: return true;
    // The window manager's close button.
    case QEvent::Close: return event.spontaneous();
    default: return false;
    }
}

/// Drops what the user does to the windows that wait, for held back it would act on a screen that has moved on once
/// the wait is over. A box that work run meanwhile shows takes its input.
class InputDrop : public QObject {
public:
    InputDrop() {
        // A hidden box keeps its window, and may be shown again during the wait.
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible()) {
                m_waiting.emplace_back(window);
            }
        }
        QCoreApplication::instance()->installEventFilter(this);
    }
    InputDrop(const InputDrop&) = delete;
    InputDrop& operator=(const InputDrop&) = delete;
    ~InputDrop() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!IsUserInput(*event) || !Waits(WindowOf(receiver, *event))) {
            return false;
        }
        if (event->type() == QEvent::Close) {
            event->ignore();
        }
        return true;
    }

private:
    static QWindow* WindowOf(QObject* receiver, const QEvent& event) {
        if (event.type() == QEvent::Shortcut || event.type() == QEvent::ShortcutOverride) {
            return QGuiApplication::focusWindow();
        }
        if (auto* window = qobject_cast<QWindow*>(receiver)) {
            return window;
        }
        if (receiver->isWidgetType()) {
            return static_cast<QWidget*>(receiver)->window()->windowHandle();
        }
        return QGuiApplication::focusWindow();
    }

    bool Waits(const QWindow* window) const {
        return window == nullptr ||
               std::ranges::any_of(m_waiting, [window](const QPointer<QWindow>& waiting) { return waiting == window; });
    }

    std::vector<QPointer<QWindow>> m_waiting;
};

/// Ends `loop` once SteadyNow has reached `end`. A clock that may jump is looked at again in short slices and at every
/// event, so that a wait it has passed ends before the program handles anything that comes after the jump.
class Deadline : public QObject {
public:
    Deadline(QEventLoop& loop, std::chrono::steady_clock::time_point end)
        : m_loop(loop), m_end(end), m_jumps(SteadyClockMayJump()) {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Deadline::Look);
        if (m_jumps) {
            QCoreApplication::instance()->installEventFilter(this);
        }
        Look();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    ~Deadline() override {
        if (m_jumps) {
            QCoreApplication::instance()->removeEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject*, QEvent*) override {
        if (SteadyNow() >= m_end) {
            m_loop.quit();
        }
        return false;
    }

private:
    static constexpr std::chrono::milliseconds kSlice{20};

    void Look() {
        // Also when the timer came a little early.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(m_end - SteadyNow());
        if (left <= std::chrono::milliseconds(0)) {
            m_loop.quit();
            // A quit before the loop runs is lost; one during a box that work shows meanwhile holds until it closes.
            if (!m_loop.isRunning()) {
                m_timer.start(0);
            }
            return;
        }
        m_timer.start(m_jumps ? std::min(left, kSlice) : left);
    }

    QEventLoop& m_loop;
    const std::chrono::steady_clock::time_point m_end;
    const bool m_jumps;
    QTimer m_timer;
};

bool WaitUntilReady(int descriptor, QSocketNotifier::Type type,
                    std::optional<std::chrono::steady_clock::time_point> end) {
    if (IsReady(descriptor, type)) {
        return true;
    }
    QEventLoop loop;
    const QSocketNotifier ready(descriptor, type);
    QObject::connect(&ready, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    const InputDrop dropped;
    // After the drop, so that it sees the events that the drop keeps from the windows.
    std::optional<Deadline> deadline;
    if (end) {
        deadline.emplace(loop, *end);
    }
    loop.exec();
    return IsReady(descriptor, type);
}

std::optional<std::chrono::steady_clock::time_point> EndOf(std::optional<std::chrono::milliseconds> deadline) {
    return deadline ? std::optional(SteadyNow() + *deadline) : std::nullopt;
}

}  // namespace

bool WaitUntilReadable(int descriptor, std::optional<std::chrono::milliseconds> deadline) {
    return WaitUntilReady(descriptor, QSocketNotifier::Read, EndOf(deadline));
}

bool WaitUntilWritable(int descriptor, std::optional<std::chrono::milliseconds> deadline) {
    return WaitUntilReady(descriptor, QSocketNotifier::Write, EndOf(deadline));
}

bool WaitUntilReadable(int descriptor, std::chrono::steady_clock::time_point end) {
    return WaitUntilReady(descriptor, QSocketNotifier::Read, end);
}

bool WaitUntilWritable(int descriptor, std::chrono::steady_clock::time_point end) {
    return WaitUntilReady(descriptor, QSocketNotifier::Write, end);
}

}  // namespace kuralim::desktop
