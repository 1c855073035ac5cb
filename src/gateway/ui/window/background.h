#pragma once

#include <exception>
#include <functional>
#include <thread>

#include "base/sjis.h"
#include "desktop/hand_back.h"

namespace kuralim::gateway {

/// Does one piece of work at a time on a thread of its own, and then its sequel on the window thread. Meanwhile the
/// windows are painted and take input, so the caller disables whatever must not be used. No loop of the window thread
/// waits for it, so a request to quit cannot end it halfway: the object's going waits for a transfer to end.
class BackgroundWork {
public:
    /// `then` runs on the window thread once `work` has ended, unless this object went first. Not while busy. Where
    /// `work` throws, `failed` runs in its place with what it threw, and the program goes on: each step of a transfer
    /// leaves the spool as a gateway killed there would, which the next list settles, and the lock, files and
    /// connections that the work holds are let go as the throw unwinds.
    void Run(std::function<void()> work, std::function<void()> then, std::function<void(std::exception_ptr)> failed);
    bool IsBusy() const { return m_busy; }
    /// From the work: runs `notice` on the window thread, before the sequel.
    void Tell(std::function<void()> notice) { m_back.Post(std::move(notice)); }

private:
    struct Job {
        std::function<void()> work;
        std::function<void()> then;
        std::function<void(std::exception_ptr)> failed;
    };

    bool m_busy = false;
    desktop::HandBack m_back;
    /// Last, so that it has ended before what it hands back to goes.
    std::jthread m_worker;
};

/// What a piece of work that threw `thrown` tells, on one line or more.
Sjis ThrownText(std::exception_ptr thrown);

}  // namespace kuralim::gateway
