#pragma once

#include "base/file.h"
#include "server/store/isam/codes.h"

#include <set>
#include <utility>

namespace kuralim::server {

/// A file that is read and written at absolute offsets and that processes share by locking bytes of it.
///
/// Locks belong to the object that took them, so two objects of one process exclude each other like two processes.
/// They are advisory. Taking a lock that the object holds succeeds.
class blkfile {
public:
    /// Makes the file with its first contents, or leaves nothing behind. `FileExists` when the name is taken.
    static Code create(const Path& path, ByteView contents = {});
    static bool exists(const Path& path);
    static Code remove(const Path& path);

    blkfile() = default;
    blkfile(const blkfile&) = delete;
    blkfile& operator=(const blkfile&) = delete;
    ~blkfile() { close(); }

    /// `AccessDenied` when either this or another opener wants the file exclusively.
    Code open(const Path& path, OpenMode mode);
    /// Releases every lock.
    void close();
    bool is_open() const { return m_file.IsOpen(); }
    OpenMode mode() const { return m_mode; }
    uint64_t size() const { return m_file.Size(); }

    /// Transfers all of the bytes, or fails.
    Code read(uint32_t offset, ByteSpan buffer) const;
    Code write(uint32_t offset, ByteView bytes);
    /// Reserves space by writing the filler FE FE as the two bytes that end at `lastByte`.
    Code extend_to(uint32_t lastByte);
    /// Waits until what was written is on the disk.
    Code commit();

    /// Waits about five seconds for another holder. An exclusive file needs no locks.
    Code lock_file();
    Code unlock_file();
    /// Does not wait. Only a shared, writable file takes region locks.
    Code lock_region(uint32_t offset, uint32_t length);
    Code unlock_region(uint32_t offset, uint32_t length);

private:
    Code set_lock(int type, uint32_t offset, uint32_t length);

    File m_file;
    OpenMode m_mode = OpenMode::SharedRead;
    bool m_fileLocked = false;
    std::set<std::pair<uint32_t, uint32_t>> m_regions;
};

/// Puts the result of `blkfile::open` into the words of the layer above.
Code translate_open_failure(Code code, Code notFound, Code inUse, Code other);

/// Raises the limit of open files as far as the system allows: every open database holds three, and every session one.
void blkfile_init();

}  // namespace kuralim::server
