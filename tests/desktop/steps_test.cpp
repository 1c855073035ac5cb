#include <gtest/gtest.h>

#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/steps.h"

namespace kuralim::desktop {
namespace {

TEST(Steps, TheEventLoopTurnsBetweenTwoStepsAndNoLoopIsNestedInAStep) {
    QEventLoop loop;
    std::vector<int> seen;
    int timersFired = 0;
    int step = 0;
    QObject owner;
    new Steps(
        &owner,
        [&] {
            // A timer due at once, as a repaint or a click would come, is handled before the next step.
            seen.push_back(timersFired);
            EXPECT_EQ(QThread::currentThread()->loopLevel(), 1) << "a step runs from the caller's own loop";
            QTimer::singleShot(0, &loop, [&timersFired] { ++timersFired; });
            return ++step < 4;
        },
        [&] {
            seen.push_back(-1);
            loop.quit();
        });
    EXPECT_TRUE(seen.empty()) << "the first step waits for the event loop";
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, -1}));
}

TEST(Steps, AHoldKeepsTheNextStepBackAndTheOwnerTakesTheRestAlong) {
    QEventLoop loop;
    auto owner = std::make_unique<QObject>();
    int steps = 0;
    bool done = false;
    QPointer<Steps> running = new Steps(
        owner.get(),
        [&] {
            if (++steps == 3) {
                QTimer::singleShot(0, &loop, [&] {
                    owner.reset();
                    loop.quit();
                });
            }
            return steps < 100;
        },
        [&done] { done = true; });
    std::optional<Steps::Hold> hold;
    hold.emplace(*running);
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(steps, 0);
    hold.reset();
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(steps, 3);
    EXPECT_LT(steps, 100);
    EXPECT_TRUE(running.isNull());
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(done);
}

TEST(Steps, DoneFollowsTheLastStepBeforeAnythingElseAndOnlyOnce) {
    QEventLoop loop;
    std::vector<std::string> seen;
    int step = 0;
    QObject owner;
    QPointer<Steps> running = new Steps(
        &owner,
        [&] {
            // What the user does meanwhile, such as a click on the button that would stop the work.
            QTimer::singleShot(0, &loop, [&seen] { seen.push_back("event"); });
            seen.push_back("step");
            return ++step < 2;
        },
        [&] {
            seen.push_back("done");
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
        });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(seen, (std::vector<std::string>{"step", "event", "step", "done", "event"}));
    EXPECT_TRUE(running.isNull()) << "the steps go once they are done";
}

TEST(Steps, TheOwnerMayGoInAStepOrInDoneOrWhileAHoldIsOn) {
    enum class Goes { InAStep, InDone, UnderAHold };
    for (const Goes goes : {Goes::InAStep, Goes::InDone, Goes::UnderAHold}) {
        QEventLoop loop;
        auto owner = std::make_unique<QObject>();
        int steps = 0;
        bool done = false;
        auto* running = new Steps(
            owner.get(),
            [&] {
                if (++steps == 2 && goes == Goes::InAStep) {
                    owner.reset();
                }
                return steps < 2;
            },
            [&] {
                done = true;
                owner.reset();
            });
        // A question about the work, say, that is answered after the program has let the work go.
        std::optional<Steps::Hold> hold;
        if (goes == Goes::UnderAHold) {
            hold.emplace(*running);
            QTimer::singleShot(0, &loop, [&] {
                owner.reset();
                hold.reset();
            });
        }
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_EQ(owner, nullptr);
        EXPECT_EQ(steps, goes == Goes::UnderAHold ? 0 : 2) << static_cast<int>(goes);
        EXPECT_EQ(done, goes == Goes::InDone) << static_cast<int>(goes);
    }
}

}  // namespace
}  // namespace kuralim::desktop
