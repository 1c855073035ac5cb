#pragma once

#include <pthread.h>

#include <csignal>

// Inline, so that the fuzzer and its test both build it without a library of the fuzz build's own.
namespace kuralim::fuzz {

namespace alarm_forwarding {

inline pthread_t g_target;
inline struct sigaction g_previous = {};

inline void Forward(int signal, siginfo_t* info, void* context) {
    if (!pthread_equal(pthread_self(), g_target)) {
        ::pthread_kill(g_target, signal);
    } else if ((g_previous.sa_flags & SA_SIGINFO) != 0) {
        g_previous.sa_sigaction(signal, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
    }
}

}  // namespace alarm_forwarding

/// libFuzzer's timer takes its alarm only on the thread that runs the inputs and drops it on any other, so where the
/// server's own threads outnumber that one a hang is caught many alarms late. From the call on, an alarm that lands
/// on another thread is sent on to the calling one, which goes to the handler that was there before. Once; where no
/// handler takes alarms, nothing changes.
inline void SendAlarmsToThisThread() {
    using namespace alarm_forwarding;
    struct sigaction previous = {};
    if (::sigaction(SIGALRM, nullptr, &previous) != 0 || previous.sa_sigaction == Forward ||
        ((previous.sa_flags & SA_SIGINFO) == 0 && (previous.sa_handler == SIG_DFL || previous.sa_handler == SIG_IGN))) {
        return;
    }
    g_previous = previous;
    g_target = pthread_self();
    struct sigaction forwarding = previous;
    forwarding.sa_flags |= SA_SIGINFO;
    forwarding.sa_sigaction = Forward;
    ::sigaction(SIGALRM, &forwarding, nullptr);
}

}  // namespace kuralim::fuzz
