#include "base/locks.h"

#include <fcntl.h>
#include <sys/file.h>

#include "base/native.h"

namespace kuralim {

Result<FileLock> FileLock::Acquire(const Path& path) {
    return Lock(path, LOCK_EX);
}

Result<FileLock> FileLock::TryAcquire(const Path& path) {
    return Lock(path, LOCK_EX | LOCK_NB);
}

Result<FileLock> FileLock::Lock(const Path& path, int operation) {
    Descriptor file(::open(path.Native().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!file.IsOpen() || native::Retry([&] { return ::flock(file.Number(), operation); }) != 0) {
        return Status::LastError();
    }
    return FileLock(std::move(file));
}

void Event::Set() {
    const std::lock_guard lock(m_mutex);
    m_set = true;
    m_changed.notify_all();
}

void Event::Reset() {
    const std::lock_guard lock(m_mutex);
    m_set = false;
}

bool Event::IsSet() const {
    const std::lock_guard lock(m_mutex);
    return m_set;
}

bool Event::WaitFor(std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [this] { return m_set; });
}

}  // namespace kuralim
