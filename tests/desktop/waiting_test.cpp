#include <gtest/gtest.h>
#include <unistd.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "desktop/waiting.h"
#include "kit/qt/widgets.h"
#include "kit/waiting.h"

namespace kuralim::desktop {
namespace {

using namespace std::chrono_literals;

/// Counts the turns of the window thread's event loop, as a window's repaints would come.
class Ticks {
public:
    Ticks() {
        QObject::connect(&m_clock, &QTimer::timeout, [this] { ++m_count; });
        m_clock.start(10);
    }
    int Count() const { return m_count; }
    /// On another thread: until the loop has turned more than three times, which it does only while it is served.
    void AwaitSome() const {
        (void)kit::WaitUntil([this] { return m_count > 3; });
    }

private:
    QTimer m_clock;
    std::atomic<int> m_count = 0;
};

TEST(Waiting, ForADescriptorEndsWhenItCanBeReadOrAtTheDeadline) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const Descriptor reading(pipe[0]);
    const Descriptor writing(pipe[1]);
    const Ticks ticks;
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(WaitUntilReadable(reading.Number(), 200ms));
    EXPECT_GE(waited.elapsed(), 200);

    std::jthread writer([&writing, &ticks] {
        ticks.AwaitSome();
        ASSERT_EQ(::write(writing.Number(), "x", 1), 1);
    });
    waited.restart();
    EXPECT_TRUE(WaitUntilReadable(reading.Number(), 30s));
    EXPECT_LT(waited.elapsed(), 20000) << "the bytes end the wait";
    EXPECT_GT(ticks.Count(), 3) << "the windows repaint while it waits";
    // Already readable: no wait at all.
    EXPECT_TRUE(WaitUntilReadable(reading.Number(), 0ms));
}

/// Counts the timers that go off on the window thread.
class TimerCount : public QObject {
public:
    TimerCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        m_count += event->type() == QEvent::Timer ? 1 : 0;
        return false;
    }

private:
    int m_count = 0;
};

// Without a test's clock, as on a pupil's PC, a wait until a time is one timer for all of it, woken no sooner.
TEST(Waiting, UntilATimeTheWindowThreadSleepsOnOneTimerToTheEnd) {
    ASSERT_FALSE(SteadyClockMayJump());
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const Descriptor reading(pipe[0]);
    const Descriptor writing(pipe[1]);
    const TimerCount timers;
    const auto end = SteadyNow() + 300ms;
    EXPECT_FALSE(WaitUntilReadable(reading.Number(), end));
    EXPECT_GE(SteadyNow(), end);
    EXPECT_LE(timers.Count(), 2) << "looked at the clock again and again";
}

TEST(Waiting, ForWorkGivesItsResultOrWhatItThrewWhileTheWindowsRepaint) {
    const Ticks ticks;
    EXPECT_EQ(WaitForWork([&ticks] {
                  ticks.AwaitSome();
                  return 42;
              }),
              42);
    EXPECT_GT(ticks.Count(), 3);
    EXPECT_THROW(WaitForWork([]() -> int { throw std::runtime_error("failed"); }), std::runtime_error);
    bool ran = false;
    WaitForWork([&ran] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(Waiting, WorkRunsPiecesOnTheWindowThreadInTheirOrderWhileItRepaints) {
    WindowThread window;
    const std::thread::id windowThread = std::this_thread::get_id();
    // Touched on the window thread alone.
    std::vector<int> order;
    const Ticks ticks;
    EXPECT_TRUE(WaitForWork([&] {
        window.Post([&] { order.push_back(1); });
        ticks.AwaitSome();
        return window.Run([&] {
            order.push_back(2);
            return std::this_thread::get_id() == windowThread;
        });
    }));
    EXPECT_EQ(order, (std::vector{1, 2}));
    EXPECT_GT(ticks.Count(), 3);
    EXPECT_THROW(WaitForWork([&] { return window.Run([]() -> int { throw std::runtime_error("failed"); }); }),
                 std::runtime_error);
    EXPECT_EQ(window.Run([] { return 7; }), 7);
}

// Held back, a click during the wait would act on a screen that has moved on once the wait is over.
TEST(Waiting, WhatIsPressedInTheWaitingWindowsIsDroppedButABoxShownMeanwhileTakesItsInput) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const Descriptor reading(pipe[0]);
    const Descriptor writing(pipe[1]);
    QWidget screen;
    auto* layout = new QVBoxLayout(&screen);
    auto* end = new QPushButton("終わり");
    auto* posts = new QListWidget;
    posts->setAccessibleName("掲示");
    posts->addItem("雪");
    layout->addWidget(end);
    layout->addWidget(posts);
    int ended = 0;
    QObject::connect(end, &QPushButton::clicked, [&] { ++ended; });
    QObject::connect(posts, &QListWidget::itemDoubleClicked, [&] { ++ended; });
    screen.show();
    end->setFocus();
    // A box that was shown once before the wait, and hidden, has a window already.
    QWidget kept;
    auto* ok = new QPushButton("OK", &kept);
    kept.show();
    kept.hide();

    int answered = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++answered; });
    QTimer::singleShot(0, [&] {
        kit::Click(screen, "終わり");
        kit::PressKey(screen, Qt::Key_Space);
        kit::DoubleClickItem(screen, "掲示", "雪");
        QWidget box;
        auto* yes = new QPushButton("はい", &box);
        QObject::connect(yes, &QPushButton::clicked, [&] { ++answered; });
        box.show();
        kit::Click(box, "はい");
        kept.show();
        kit::Click(kept, "OK");
        ASSERT_EQ(::write(writing.Number(), "x", 1), 1);
    });
    EXPECT_TRUE(WaitUntilReadable(reading.Number(), 10s));
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(answered, 2);

    kit::Click(screen, "終わり");
    kit::DoubleClickItem(screen, "掲示", "雪");
    EXPECT_EQ(ended, 2) << "the window takes input again after the wait";
}

}  // namespace
}  // namespace kuralim::desktop
