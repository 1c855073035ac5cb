#include "desktop/hand_back.h"

#include <gmock/gmock.h>

#include <QThread>
#include <optional>
#include <thread>

#include "kit/qt/widgets.h"

namespace kuralim::desktop {
namespace {

using kit::ProcessEventsUntil;

TEST(HandBack, RunsWhatWorkersPostOnTheWindowThreadInTheirOrder) {
    HandBack back;
    std::vector<int> ran;
    bool onWindowThread = true;
    {
        std::jthread worker([&] {
            for (int i = 0; i < 100; ++i) {
                back.Post([&, i] {
                    onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
                    ran.push_back(i);
                });
            }
        });
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return ran.size() == 100; }));
    EXPECT_TRUE(onWindowThread);
    EXPECT_TRUE(std::ranges::is_sorted(ran));
}

// As the media player's notices may close the player.
TEST(HandBack, WhatIsPostedAfterAFunctionThatDestroysItIsDropped) {
    std::optional<HandBack> back(std::in_place);
    std::vector<int> ran;
    back->Post([&] {
        ran.push_back(1);
        back.reset();
    });
    back->Post([&] { ran.push_back(2); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return !back.has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_THAT(ran, testing::ElementsAre(1));
}

// A modal dialog opened by one runs the others from its own loop, still in order.
TEST(HandBack, AFunctionThatWaitsInANestedLoopLetsTheRestRunInOrder) {
    HandBack back;
    std::vector<int> ran;
    back.Post([&] {
        ran.push_back(1);
        EXPECT_TRUE(ProcessEventsUntil([&] { return ran.size() == 3; }));
    });
    back.Post([&] { ran.push_back(2); });
    back.Post([&] { ran.push_back(3); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return ran.size() == 3; }));
    QCoreApplication::processEvents();
    EXPECT_THAT(ran, testing::ElementsAre(1, 2, 3));
}

}  // namespace
}  // namespace kuralim::desktop
