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

/// Counts an alarm only on the thread that runs the inputs, as libFuzzer's handler does.
void TimerHandler(int) {
    (t_isTarget ? g_onTarget : g_elsewhere).fetch_add(1);
}

/// The same taking the signal's details, as libFuzzer installs its own.
void DetailedTimerHandler(int signal, siginfo_t* info, void*) {
    if (info != nullptr && info->si_signo == signal) {
        TimerHandler(signal);
    }
}

// Alarms raised on three other threads all reach the target's handler there, a plain one or one that takes the
// signal's details; an alarm on the target itself is taken once, not sent on again.
TEST(AlarmForwarding, AnAlarmOnAnotherThreadReachesTheHandlerOnTheThreadThatRunsTheInputs) {
    for (const bool isDetailed : {false, true}) {
        SCOPED_TRACE(isDetailed ? "with the signal's details" : "plain");
        g_onTarget = 0;
        g_elsewhere = 0;
        struct sigaction before = {};
        struct sigaction timer = {};
        if (isDetailed) {
            timer.sa_sigaction = DetailedTimerHandler;
            timer.sa_flags = SA_SIGINFO;
        } else {
            timer.sa_handler = TimerHandler;
        }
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
}

}  // namespace
}  // namespace kuralim::fuzz
