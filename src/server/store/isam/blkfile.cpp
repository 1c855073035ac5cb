#include "server/store/isam/blkfile.h"

#include "base/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>

#include <array>
#include <chrono>
#include <thread>

namespace kuralim::server {
namespace {

constexpr int kFileLockAttempts = 100;
constexpr std::chrono::milliseconds kLockRetryPause{50};
/// An error without a code of its own is reported as its number with these bits set.
constexpr unsigned kSystemErrorBits = 0xC000;

Code code_of(Status status) {
    switch (status.Code()) {
    case 0: return Code::Ok;
    case ENOENT: return Code::FileNotFound;
    case ENOTDIR: return Code::PathNotFound;
    case EMFILE:
    case ENFILE: return Code::TooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY:
    case EWOULDBLOCK: return Code::AccessDenied;
    case EBADF: return Code::BadHandle;
    case ENOLCK: return Code::OutOfLocks;
    case ENOSPC:
    case EDQUOT: return Code::DiskFull;
    case EFBIG: return Code::ShortWrite;
    case EEXIST: return Code::FileExists;
    default: return static_cast<Code>(static_cast<int16_t>(static_cast<unsigned>(status.Code()) | kSystemErrorBits));
    }
}

}  // namespace

void blkfile_init() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

Code translate_open_failure(Code code, Code notFound, Code inUse, Code other) {
    switch (code) {
    case Code::Ok:
    case Code::TooManyFiles: return code;
    case Code::FileNotFound:
    case Code::PathNotFound: return notFound;
    case Code::AccessDenied: return inUse;
    default: return other;
    }
}

Code blkfile::create(const Path& path, ByteView contents) {
    auto file = File::Open(path, File::Mode::CreateNew);
    if (!file) {
        return file.Error().IsNotFound() ? Code::PathNotFound : code_of(file.Error());
    }
    const Status written = file->Write(contents);
    if (!written) {
        RemoveFile(path).Ignore();
    }
    return code_of(written);
}

bool blkfile::exists(const Path& path) {
    return Exists(path);
}

Code blkfile::remove(const Path& path) {
    return code_of(RemoveFile(path));
}

Code blkfile::open(const Path& path, OpenMode mode) {
    close();
    // Even a reader opens for writing, because only then may it take the whole-file lock.
    auto file = File::Open(path, File::Mode::Update);
    if (!file) {
        return code_of(file.Error());
    }
    if (flock(file->Number(), (is_exclusive(mode) ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        return code_of(Status::LastError());
    }
    m_file = std::move(*file);
    m_mode = mode;
    return Code::Ok;
}

void blkfile::close() {
    if (!is_open()) {
        return;
    }
    // Closing alone is not enough: a program that is just being started still shares the descriptor.
    best_effort(set_lock(F_UNLCK, 0, 0));
    flock(m_file.Number(), LOCK_UN);
    m_file.Close();
    m_mode = OpenMode::SharedRead;
    m_fileLocked = false;
    m_regions.clear();
}

Code blkfile::read(uint32_t offset, ByteSpan buffer) const {
    const auto count = m_file.ReadAt(offset, buffer);
    if (!count) {
        return code_of(count.Error());
    }
    return *count == buffer.size() ? Code::Ok : Code::ShortRead;
}

Code blkfile::write(uint32_t offset, ByteView bytes) {
    return may_write(m_mode) ? code_of(m_file.WriteAt(offset, bytes)) : Code::AccessDenied;
}

Code blkfile::extend_to(uint32_t lastByte) {
    constexpr std::array<uint8_t, 2> kFiller{0xFE, 0xFE};
    return write(lastByte - 1, kFiller);
}

Code blkfile::commit() {
    return code_of(m_file.Sync());
}

Code blkfile::lock_file() {
    if (is_exclusive(m_mode) || m_fileLocked) {
        return Code::Ok;
    }
    Code code = set_lock(F_WRLCK, 0, 1);
    // The system's own wait has no time limit, and a hung process must not hang this one.
    for (int attempt = 1; code == Code::RegionLocked && attempt < kFileLockAttempts; ++attempt) {
        std::this_thread::sleep_for(kLockRetryPause);
        code = set_lock(F_WRLCK, 0, 1);
    }
    m_fileLocked = !failed(code);
    return code;
}

Code blkfile::unlock_file() {
    if (m_fileLocked) {
        RETURN_IF_FAILED(set_lock(F_UNLCK, 0, 1));
        m_fileLocked = false;
    }
    return Code::Ok;
}

Code blkfile::lock_region(uint32_t offset, uint32_t length) {
    if (m_mode == OpenMode::Shared && !m_regions.contains({offset, length})) {
        RETURN_IF_FAILED(set_lock(F_WRLCK, offset, length));
        m_regions.emplace(offset, length);
    }
    return Code::Ok;
}

Code blkfile::unlock_region(uint32_t offset, uint32_t length) {
    return m_regions.erase({offset, length}) != 0 ? set_lock(F_UNLCK, offset, length) : Code::Ok;
}

Code blkfile::set_lock(int type, uint32_t offset, uint32_t length) {
    struct flock region = {};
    region.l_type = static_cast<short>(type);
    region.l_whence = SEEK_SET;
    region.l_start = offset;
    region.l_len = length;
    if (fcntl(m_file.Number(), F_OFD_SETLK, &region) == 0) {
        return Code::Ok;
    }
    return errno == EAGAIN || errno == EACCES ? Code::RegionLocked : code_of(Status::LastError());
}

}  // namespace kuralim::server
