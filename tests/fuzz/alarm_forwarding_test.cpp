#include "fuzz/server/alarm_forwarding.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <gmock/gmock.h>

#include "kit/waiting.h"

namespace kuralim::fuzz {
namespace {

std::atomic<int> g_onTarget = 0;
std::atomic<int> g_elsewhere = 0;
thread_local bool t_isTarget = false;

/// As libFuzzer's: counts an alarm only on the thread that runs the inputs.
void TimerHandler(int) {
    (t_isTarget ? g_onTarget : g_elsewhere).fetch_add(1);
}

// Alarms raised on three other threads all reach the target's handler there; an alarm on the target itself is taken
// once, not sent on again.
TEST(AlarmForwarding, AnAlarmOnAnotherThreadReachesTheHandlerOnTheThreadThatRunsTheInputs) {
    struct sigaction before = {};
    struct sigaction timer = {};
    timer.sa_handler = TimerHandler;
    sigemptyset(&timer.sa_mask);
    ASSERT_EQ(::sigaction(SIGALRM, &timer, &before), 0);
    t_isTarget = true;
    SendAlarmsToThisThread();
    SendAlarmsToThisThread();

    for (int thread = 0; thread < 3; ++thread) {
        std::thread([] { ::pthread_kill(pthread_self(), SIGALRM); }).join();
    }
    EXPECT_TRUE(kit::WaitUntil([] { return g_onTarget == 3; })) << g_onTarget << " of 3";
    ::pthread_kill(pthread_self(), SIGALRM);
    EXPECT_TRUE(kit::WaitUntil([] { return g_onTarget == 4; }));
    EXPECT_EQ(g_elsewhere, 0);
    EXPECT_EQ(g_onTarget, 4) << "taken once each";

    ::sigaction(SIGALRM, &before, nullptr);
    t_isTarget = false;
}

}  // namespace
}  // namespace kuralim::fuzz
