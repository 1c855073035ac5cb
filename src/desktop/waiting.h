#pragma once

#include <poll.h>
#include <sys/eventfd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "base/descriptor.h"
#include "base/side_job.h"
#include "base/steady_clock.h"
#include "desktop/hand_back.h"

namespace kuralim::desktop {

// The one way the window thread waits: for a descriptor, such as a socket, a pipe or a process's end, or for a piece
// of work on a thread of its own. The windows repaint meanwhile, and what the user does to them is dropped, so that
// nothing else begins before what is awaited has come, nor after it. A window shown during the wait, such as a box,
// takes its input. Deadlines are counted on SteadyNow. For the window thread only.

/// Waits until `descriptor` can be read, or `deadline` has passed; without a deadline, for as long as it takes. Also
/// ends when the program is told to end. Whether it can be read.
bool WaitUntilReadable(int descriptor, std::optional<std::chrono::milliseconds> deadline = {});
/// The same for room to write, as in a socket whose peer takes its bytes in slowly.
bool WaitUntilWritable(int descriptor, std::optional<std::chrono::milliseconds> deadline = {});
/// The same until SteadyNow has reached `end`.
bool WaitUntilReadable(int descriptor, std::chrono::steady_clock::time_point end);
bool WaitUntilWritable(int descriptor, std::chrono::steady_clock::time_point end);

/// Runs `work` on a thread of its own and waits for its result; throws what it threw. The work must bound its own
/// waits: this one has no deadline, for the work may still hold what the caller lent it. When the work takes longer
/// than `quick`, `beforeLongWait` is called before the windows repaint, for a window that should be seen meanwhile;
/// shown there, it takes no input either.
template <typename Work>
auto WaitForWork(Work work, std::chrono::milliseconds quick = {}, const std::function<void()>& beforeLongWait = {})
    -> decltype(work()) {
    using Result = decltype(work());
    const Descriptor done(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    SideJob<Result> job([&work, &done]() -> Result {
        struct Signal {
            int descriptor;
            ~Signal() { ::eventfd_write(descriptor, 1); }
        } const signal{done.Number()};
        return work();
    });
    if (beforeLongWait) {
        pollfd polled{.fd = done.Number(), .events = POLLIN, .revents = 0};
        if (::poll(&polled, 1, static_cast<int>(quick.count())) != 1) {
            beforeLongWait();
        }
    }
    // When the program is told to end, the wait ends early, and the window thread then waits for the work alone.
    WaitUntilReadable(done.Number());
    return job.Take();
}

/// Lets work that the window thread waits for with WaitForWork hand pieces back to the window thread, such as
/// drawing with fonts that belong to it, or a message box. Made on the window thread, and used while the window thread
/// waits: a piece that the work waits for runs only from an event loop there. Once a program is told to end, its event
/// loops run no more and a Run would wait for ever, so this serves programs that end only with their work, such as
/// one without desktop::Application.
class WindowThread {
public:
    /// Runs `piece` on the window thread, at once when called there, and gives its result; throws what it threw.
    template <typename Piece>
    auto Run(Piece piece) -> decltype(piece()) {
        if (std::this_thread::get_id() == m_thread) {
            return piece();
        }
        auto result = Handover<decltype(piece())>::Expect();
        m_handBack.Post([result, &piece] { result.GiveMade(piece); });
        return result.Take();
    }

    /// Runs `piece` on the window thread later, in order with the pieces run through Run, and returns at once. What
    /// has not run when this object goes is dropped.
    void Post(std::function<void()> piece) { m_handBack.Post(std::move(piece)); }

private:
    const std::thread::id m_thread = std::this_thread::get_id();
    HandBack m_handBack;
};

}  // namespace kuralim::desktop
