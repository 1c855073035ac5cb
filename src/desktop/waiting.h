#pragma once

#include <sys/eventfd.h>

#include <chrono>
#include <optional>
#include <utility>

#include "base/descriptor.h"
#include "base/side_job.h"

namespace kuralim::desktop {

// The one way the window thread waits: for a descriptor, such as a socket, a pipe or a process's end, or for a piece
// of work on a thread of its own. The windows repaint meanwhile and take no input, so that nothing else begins
// before what is awaited has come. For the window thread only.

/// Waits until `descriptor` can be read, or `deadline` has passed; without a deadline, for as long as it takes. Also
/// ends when the program is told to end. Whether it can be read.
bool WaitUntilReadable(int descriptor, std::optional<std::chrono::milliseconds> deadline = {});

/// Runs `work` on a thread of its own and waits for its result; throws what it threw. The work must bound its own
/// waits: this one has no deadline, for the work may still hold what the caller lent it.
template <typename Work>
auto WaitForWork(Work work) -> decltype(work()) {
    using Result = decltype(work());
    const Descriptor done(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    SideJob<Result> job([&work, &done]() -> Result {
        struct Signal {
            int descriptor;
            ~Signal() { ::eventfd_write(descriptor, 1); }
        } const signal{done.Number()};
        return work();
    });
    // When the program is told to end, the wait ends early, and the window thread then waits for the work alone.
    WaitUntilReadable(done.Number());
    return job.Take();
}

}  // namespace kuralim::desktop
