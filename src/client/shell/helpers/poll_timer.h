#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

#include "desktop/window_link.h"

namespace kuralim::client {

/// Asks the server for news at intervals, but never inside another exchange or while paused.
class PollTimer {
public:
    PollTimer(std::chrono::milliseconds interval, std::function<void()> poll) {
        m_timer.setInterval(interval);
        m_timer.callOnTimeout([this, poll = std::move(poll)] {
            if (m_pauses == 0 && !desktop::CommandHold::IsActive()) {
                const Pause pause(*this);
                poll();
            }
        });
    }

    /// Begins a whole interval anew.
    void Start() { m_timer.start(); }
    void Stop() { m_timer.stop(); }

    /// Drops the timer's ticks while it lives.
    class Pause {
    public:
        explicit Pause(PollTimer& timer) : m_timer(timer) { ++m_timer.m_pauses; }
        ~Pause() { --m_timer.m_pauses; }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        PollTimer& m_timer;
    };

private:
    QTimer m_timer;
    int m_pauses = 0;
};

}  // namespace kuralim::client
