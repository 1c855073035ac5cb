#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "base/descriptor.h"
#include "base/path.h"
#include "base/result.h"

namespace kuralim {

/// An exclusive lock on a file, against other processes and other FileLocks of this one. It ends with the object or
/// the process. The file is made if missing, and stays.
class FileLock {
public:
    /// Waits for the holder.
    static Result<FileLock> Acquire(const Path& path);
    /// Fails with EWOULDBLOCK while it is held.
    static Result<FileLock> TryAcquire(const Path& path);

private:
    explicit FileLock(Descriptor descriptor) : m_descriptor(std::move(descriptor)) {}
    static Result<FileLock> Lock(const Path& path, int operation);

    Descriptor m_descriptor;
};

/// A flag that threads can wait for, such as a request to stop.
class Event {
public:
    void Set();
    void Reset();
    bool IsSet() const;
    /// True as soon as the flag is set; false when the time has passed.
    bool WaitFor(std::chrono::milliseconds limit) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_set = false;
};

}  // namespace kuralim
