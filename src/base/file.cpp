#include "base/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/beneath.h"
#include "base/disk_seam.h"
#include "base/native.h"
#include "base/own_files.h"
#include "base/places.h"

namespace kuralim {
namespace {

using native::Check;
using native::Retry;

int OpenFlags(File::Mode mode) {
    switch (mode) {
    case File::Mode::Read: return O_RDONLY;
    case File::Mode::Update: return O_RDWR;
    case File::Mode::UpdateOrCreate: return O_RDWR | O_CREAT;
    case File::Mode::Truncate: return O_RDWR | O_CREAT | O_TRUNC;
    case File::Mode::Append: return O_WRONLY | O_CREAT | O_APPEND;
    case File::Mode::CreateNew:
    case File::Mode::CreatePrivate: break;
    }
    return O_RDWR | O_CREAT | O_EXCL;
}

Status CheckMayWrite(const std::string& name, int flags) {
    const bool exists = ::access(name.c_str(), F_OK) == 0;
    if (exists && (flags & O_EXCL)) {
        return Status::Error(EEXIST);
    }
    const Status allowed = native::CheckNotReadOnly(exists ? name : native::FolderOf(name));
    const bool creates = (flags & O_TRUNC) || (!exists && (flags & O_CREAT));
    return allowed && creates ? AskDiskGuard(DiskStep::Create, name) : allowed;
}

/// Calls `write` with what is left, and the count done, until nothing is left.
template <class Write>
Status WriteAll(const std::string& name, ByteView bytes, Write write) {
    if (const Status allowed = AskDiskGuard(DiskStep::Write, name); !allowed) {
        return allowed;
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t count = Retry([&] { return write(bytes.subspan(done), done); });
        if (count <= 0) {
            return count < 0 ? Status::LastError() : Status::Error(ENOSPC);
        }
        done += static_cast<std::size_t>(count);
    }
    return {};
}

/// Random, because other PCs make such names in the same folder; with its owner, as OwnFile names it, so that the
/// next start of the programs removes what a killed one left in TEMP.
std::string NameBeside(const std::string& target) {
    std::uint64_t number = 0;
    Retry([&] { return ::getrandom(&number, sizeof number, 0); });
    const Sjis leaf = OwnFile::NameOf(Sjis::FromUtf8(std::string(native::kReplacementPrefix) + std::to_string(number)),
                                      ::getpid(), 1, "");
    return native::FolderOf(target) + "/" + leaf.Utf8();
}

}  // namespace

Result<File> File::Open(const Path& path, Mode mode, Sharing sharing) {
    bool there = false;
    const std::string name = path.Native(there);
    return OpenSpelt(name, mode, sharing, there);
}

Result<File> File::OpenSpelt(const std::string& name, Mode mode, Sharing sharing) {
    return OpenSpelt(name, mode, sharing, false);
}

Result<File> File::OpenSpelt(const std::string& name, Mode mode, Sharing sharing, bool there) {
    // Nothing to read there, such as a board without posts yet: its way need not be walked to be refused.
    if (struct stat about{}; mode == Mode::Read && !there && ::lstat(name.c_str(), &about) != 0 && errno == ENOENT) {
        return Status::Error(ENOENT);
    }
    // A file changed in place there, such as a note given a new title, is never one that a link leads to.
    if (mode == Mode::Read || mode == Mode::Update) {
        if (const std::optional<native::Beneath> beneath = native::FindBeneath(name);
            beneath && (beneath->unplaced != 0 || !beneath->below.empty())) {
            return OpenBeneathNative(*beneath, name, BeneathWalk::Kernel, mode);
        }
    }
    return OpenNative(name, mode, sharing);
}

Result<File> File::OpenNative(const std::string& name, Mode mode, Sharing sharing) {
    int flags = OpenFlags(mode);
    if (const Status allowed = mode == Mode::Read ? Status() : CheckMayWrite(name, flags); !allowed) {
        return allowed;
    }
    const bool inTemp = IsInTempFolder(name);
    // Emptied only once it is known to be this user's own.
    const bool empties = inTemp && (flags & O_TRUNC);
    if (inTemp) {
        flags = (flags | O_NOFOLLOW) & ~O_TRUNC;
    }
    File file;
    file.m_name = name;
    // O_NONBLOCK means nothing to a regular file, and keeps a pipe under that name from hanging us.
    const mode_t permissions = mode == Mode::CreatePrivate || inTemp ? 0600 : sharing == Sharing::Group ? 0660 : 0666;
    file.m_descriptor =
        Descriptor(Retry([&] { return ::open(name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, permissions); }));
    struct stat about {};
    if (!file.IsOpen() || ::fstat(file.Number(), &about) != 0) {
        // What a link there leads to is read as nothing.
        return inTemp && mode == Mode::Read && errno == ELOOP ? Status::Error(ENOENT) : Status::LastError();
    }
    if (!S_ISREG(about.st_mode)) {
        return Status::Error(S_ISDIR(about.st_mode) ? EISDIR : EINVAL);
    }
    // Nor is a file of another user's taken for this user's own, such as a hand-over between his programs.
    if (inTemp && about.st_uid != ::geteuid()) {
        return Status::Error(mode == Mode::Read ? ENOENT : EACCES);
    }
    if (empties && ::ftruncate(file.Number(), 0) != 0) {
        return Status::LastError();
    }
    if (sharing == Sharing::Group && (flags & O_EXCL) && mode != Mode::CreatePrivate && !inTemp) {
        MakeGroupsFile(file.Number());
    }
    return file;
}

void File::MakeGroupsFile(int descriptor) {
    // The umask must not take the group's writing away: the server changes passwords that 名簿管理 made, and
    // teachers each other's roster.
    ::fchmod(descriptor, 0660);
}

std::uint64_t File::Size() const {
    struct stat about {};
    return ::fstat(Number(), &about) == 0 ? static_cast<std::uint64_t>(about.st_size) : 0;
}

Result<std::size_t> File::ReadAt(std::uint64_t offset, ByteSpan buffer) const {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t count = Retry([&] {
            return ::pread(Number(), buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
        });
        if (count < 0) {
            return Status::LastError();
        }
        if (count == 0) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    return done;
}

Result<Bytes> File::Read(std::uint64_t offset, std::size_t count) const {
    // Small reads, such as the thousands of block heads of a long note, need not ask for the size first.
    constexpr std::size_t kSmallRead = 512;
    if (count <= kSmallRead) {
        std::array<std::uint8_t, kSmallRead> buffer;
        const Result<std::size_t> read = ReadAt(offset, ByteSpan(buffer.data(), count));
        if (!read) {
            return read.Error();
        }
        return Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*read));
    }
    struct stat about {};
    if (::fstat(Number(), &about) != 0) {
        return Status::LastError();
    }
    const auto size = static_cast<std::uint64_t>(about.st_size);
    Bytes bytes(std::min<std::uint64_t>(count, size - std::min(offset, size)));
    const Result<std::size_t> read = ReadAt(offset, bytes);
    if (!read) {
        return read.Error();
    }
    bytes.resize(*read);
    return bytes;
}

Status File::Write(ByteView bytes) {
    return WriteAll(m_name, bytes,
                    [&](ByteView left, std::size_t) { return ::write(Number(), left.data(), left.size()); });
}

Status File::WriteAt(std::uint64_t offset, ByteView bytes) {
    return WriteAll(m_name, bytes, [&](ByteView left, std::size_t done) {
        return ::pwrite(Number(), left.data(), left.size(), static_cast<off_t>(offset + done));
    });
}

Status File::Shorten(std::uint64_t size) {
    const Status allowed = AskDiskGuard(DiskStep::Remove, m_name);
    return allowed ? Check(Retry([&] { return ::ftruncate(Number(), static_cast<off_t>(size)); })) : allowed;
}

Status File::Sync() {
    const Status allowed = AskDiskGuard(DiskStep::Sync, m_name);
    return allowed ? Check(::fdatasync(Number())) : allowed;
}

FileReplacement::FileReplacement(const Path& target, Sharing sharing) : m_target(target) {
    const std::string name = target.Native();
    if (!Remember(name.empty() ? Status::Error(ENOENT) : native::CheckNotReadOnly(name)) ||
        !Remember(native::ReachFolderBeneath(name, m_folder))) {
        return;
    }
    struct stat old {};
    // Below a shared folder all is done relative to the folder once reached, and a link there is replaced, not
    // copied from.
    const bool replaces =
        (m_folder.IsOpen() ? ::fstatat(m_folder.Number(), native::LeafOf(name).c_str(), &old, AT_SYMLINK_NOFOLLOW)
                           : ::stat(name.c_str(), &old)) == 0 &&
        S_ISREG(old.st_mode);
    m_temporary = Path::FromUtf8(NameBeside(name));
    m_temporaryLeaf = native::LeafOf(m_temporary.Utf8());
    // In TEMP nothing takes the mode of what someone else may have put there first.
    const bool inTemp = IsInTempFolder(name);
    const File::Mode mode = replaces || inTemp ? File::Mode::CreatePrivate : File::Mode::CreateNew;
    Result<File> file =
        m_folder.IsOpen() ? CreateBeneath(mode, sharing) : File::OpenNative(m_temporary.Utf8(), mode, sharing);
    if (!Remember(file.Error())) {
        return;
    }
    m_file = std::move(*file);
    m_file.m_name = name;
    m_pending = true;
    // Tells a run in another process namespace that shares the folder that the file is still being written.
    ::flock(m_file.Number(), LOCK_EX | LOCK_NB);
    if (replaces && !inTemp) {
        // As far as this user and this disk allow; a USB stick has neither owners nor modes.
        if (::fchown(m_file.Number(), old.st_uid, old.st_gid) != 0) {
            Check(::fchown(m_file.Number(), static_cast<uid_t>(-1), old.st_gid)).Ignore();
        }
        ::fchmod(m_file.Number(), old.st_mode & 0777);
    }
}

Result<File> FileReplacement::CreateBeneath(File::Mode mode, Sharing sharing) {
    struct stat folder {};
    Status allowed = Check(::fstat(m_folder.Number(), &folder));
    if (allowed && (folder.st_mode & 0222) == 0) {
        allowed = Status::Error(EACCES);
    }
    if (allowed) {
        allowed = AskDiskGuard(DiskStep::Create, m_temporary.Utf8());
    }
    if (!allowed) {
        return allowed;
    }
    File file;
    file.m_name = m_temporary.Utf8();
    const mode_t permissions = mode == File::Mode::CreatePrivate ? 0600 : sharing == Sharing::Group ? 0660 : 0666;
    constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    file.m_descriptor = Descriptor(
        Retry([&] { return ::openat(m_folder.Number(), native::LeafOf(file.m_name).c_str(), kFlags, permissions); }));
    if (!file.IsOpen()) {
        return Status::LastError();
    }
    if (sharing == Sharing::Group && mode != File::Mode::CreatePrivate) {
        File::MakeGroupsFile(file.Number());
    }
    return file;
}

FileReplacement::~FileReplacement() {
    if (m_pending) {
        // Nothing allocated here: the destructor may run for a throw of a lack of memory.
        if (m_folder.IsOpen()) {
            ::unlinkat(m_folder.Number(), m_temporaryLeaf.c_str(), 0);
        } else {
            ::unlink(m_temporary.Utf8().c_str());
        }
    }
}

Status FileReplacement::Remember(Status status) {
    if (m_state) {
        m_state = status;
    }
    return m_state;
}

Status FileReplacement::Write(ByteView bytes) {
    return WriteAt(m_size, bytes);
}

Status FileReplacement::WriteAt(std::uint64_t offset, ByteView bytes) {
    if (m_state && Remember(m_file.WriteAt(offset, bytes))) {
        m_size = std::max(m_size, offset + bytes.size());
        m_synced = false;
    }
    return m_state;
}

Status FileReplacement::WriteFrom(const File& source, std::uint64_t offset, std::uint64_t count) {
    constexpr std::uint64_t kChunkSize = 256 * 1024;
    Bytes buffer(std::min(count, kChunkSize));
    for (std::uint64_t done = 0; m_state && done < count; done += buffer.size()) {
        buffer.resize(std::min(count - done, kChunkSize));
        const Result<std::size_t> read = source.ReadAt(offset + done, buffer);
        if (!read || *read < buffer.size()) {
            return Remember(read ? Status::Damaged() : read.Error());
        }
        Write(buffer).Ignore();
    }
    return m_state;
}

void FileReplacement::Stamp() {
    // The system's own stamps are too coarse to tell two quick replacements apart, and Profile has to.
    timespec stamp{m_modified.value_or(0), 0};
    if (!m_modified) {
        ::clock_gettime(CLOCK_REALTIME, &stamp);
    }
    const timespec times[2] = {stamp, stamp};
    ::futimens(m_file.Number(), times);
}

Status FileReplacement::Sync() {
    if (m_state && !m_synced) {
        Stamp();
        m_synced = Remember(m_file.Sync()).Ok();
    }
    return m_state;
}

void FileReplacement::StartSync() {
    if (m_state && !m_synced) {
        ::sync_file_range(m_file.Number(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
}

void FileReplacement::LeaveUnsynced() {
    if (m_state && !m_synced) {
        Stamp();
        m_synced = true;
    }
}

Status FileReplacement::CommitUnsynced() {
    LeaveUnsynced();
    return Commit();
}

Status FileReplacement::CommitAsNewUnsynced(const Path& target) {
    LeaveUnsynced();
    return CommitAsNew(target);
}

Result<File> FileReplacement::CommitAsNewUnsyncedOpen(const Path& target) {
    m_keepsOpen = true;
    const Status committed = CommitAsNewUnsynced(target);
    m_keepsOpen = false;
    if (!committed) {
        return committed;
    }
    return std::move(m_file);
}

Status FileReplacement::Commit() {
    if (!m_prepared) {
        if (const Status prepared = PrepareCommit(); !prepared) {
            return prepared;
        }
    }
    return Rename(*m_prepared, true);
}

Status FileReplacement::PrepareCommit() {
    Renaming renaming;
    if (!Prepare(m_target, renaming)) {
        return m_state;
    }
    m_prepared = std::move(renaming);
    return m_state;
}

Status FileReplacement::CommitAs(const Path& target) {
    return Rename(target, true);
}

Status FileReplacement::CommitAsNew(const Path& target) {
    return Rename(target, false);
}

Status FileReplacement::Rename(const Path& target, bool mayReplace) {
    Renaming renaming;
    return Prepare(target, renaming) ? Rename(renaming, mayReplace) : m_state;
}

Status FileReplacement::Prepare(const Path& target, Renaming& renaming) {
    renaming.name = target.Native();
    if (!Sync()) {
        return m_state;
    }
    const std::string& temporary = m_temporary.Utf8();
    if (m_folder.IsOpen()) {
        // Into the very folder the temporary file was made in, when that is the target's.
        const bool beside = native::FolderOf(renaming.name) == native::FolderOf(temporary);
        if (!beside && !Remember(native::ReachFolderBeneath(renaming.name, renaming.reached))) {
            return m_state;
        }
        renaming.isBeneath = true;
        renaming.folder = beside ? m_folder.Number() : renaming.reached.IsOpen() ? renaming.reached.Number() : AT_FDCWD;
        renaming.to = renaming.folder == AT_FDCWD ? renaming.name : native::LeafOf(renaming.name);
        renaming.from = m_temporaryLeaf;
    } else if (!Remember(native::CheckReachedBeneath(renaming.name))) {
        return m_state;
    }
    return m_state;
}

Status FileReplacement::Rename(const Renaming& renaming, bool mayReplace) {
    // Takes no memory: the name was made before, and the disk is asked only whether this step may fail.
    if (!Sync() || !Remember(AskDiskGuard(DiskStep::Rename, renaming.name))) {
        return m_state;
    }
    Status renamed;
    if (renaming.isBeneath) {
        renamed =
            mayReplace
                ? Check(::renameat(m_folder.Number(), renaming.from.c_str(), renaming.folder, renaming.to.c_str()))
                : native::RenameToNewAt(m_folder.Number(), renaming.from, renaming.folder, renaming.to);
    } else {
        const std::string& temporary = m_temporary.Utf8();
        renamed = mayReplace ? Check(::rename(temporary.c_str(), renaming.name.c_str()))
                             : native::RenameToNew(temporary, renaming.name);
    }
    if (renamed) {
        m_pending = false;
        // The lock now stands on the file itself, where others wait for locks of their own.
        ::flock(m_file.Number(), LOCK_UN);
        if (!m_keepsOpen) {
            m_file.Close();
        }
    }
    return renamed;
}

}  // namespace kuralim
