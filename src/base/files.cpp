#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

#include "base/disk_seam.h"
#include "base/file.h"
#include "base/format.h"
#include "base/native.h"
#include "base/places.h"
#include "base/work_queue.h"

namespace kuralim {
namespace {

using native::Check;

/// Whether an entry of the folder that holds `name` may be made, renamed or removed.
Status CheckStep(DiskStep step, const std::string& name) {
    const Status allowed = native::CheckNotReadOnly(native::FolderOf(name));
    return allowed ? AskDiskGuard(step, name) : allowed;
}

std::optional<FileInfo> InspectNative(const std::string& name, const Path& path) {
    struct stat about {};
    if (::lstat(name.c_str(), &about) != 0) {
        return std::nullopt;
    }
    const bool isLink = S_ISLNK(about.st_mode);
    if (isLink && ::stat(name.c_str(), &about) != 0) {
        return std::nullopt;
    }
    const bool isFolder = S_ISDIR(about.st_mode);
    return FileInfo{.path = path,
                    .name = path.Name(),
                    .size = isFolder ? 0 : static_cast<std::uint64_t>(about.st_size),
                    .modified = about.st_mtime,
                    .isFolder = isFolder,
                    .isLink = isLink,
                    .isReadOnly = (about.st_mode & 0222) == 0};
}

std::vector<FileInfo> ListKind(const Path& folder, const Sjis& pattern, bool folders) {
    std::vector<FileInfo> entries = ListFolder(folder, pattern).ValueOr({});
    std::erase_if(entries, [folders](const FileInfo& entry) { return entry.isFolder != folders; });
    return entries;
}

Status RemoveNative(const std::string& name, bool isFolder) {
    // The folder is reached first: what is done afterwards is done there, whatever is swapped in the meantime.
    Descriptor reached;
    Status allowed = native::ReachFolderBeneath(name, reached);
    if (allowed) {
        allowed = CheckStep(DiskStep::Remove, name);
    }
    if (!allowed) {
        return allowed;
    }
    if (reached.IsOpen()) {
        return Check(::unlinkat(reached.Number(), native::LeafOf(name).c_str(), isFolder ? AT_REMOVEDIR : 0));
    }
    return Check(isFolder ? ::rmdir(name.c_str()) : ::unlink(name.c_str()));
}

Status RemoveNativeTree(const std::string& name) {
    struct stat about {};
    if (::lstat(name.c_str(), &about) != 0) {
        return Status::LastError().IsNotFound() ? Status() : Status::LastError();
    }
    if (!S_ISDIR(about.st_mode)) {
        return RemoveNative(name, false);
    }
    Status outcome;
    for (const std::string& entry : native::ListNames(name).ValueOr({})) {
        if (const Status removed = RemoveNativeTree(name + "/" + entry); outcome) {
            outcome = removed;
        }
    }
    return outcome ? RemoveNative(name, true) : outcome;
}

}  // namespace

std::optional<FileInfo> Inspect(const Path& path) {
    return InspectNative(path.Native(), path);
}

bool Exists(const Path& path) {
    return ::access(path.Native().c_str(), F_OK) == 0;
}

bool IsFile(const Path& path) {
    struct stat about {};
    return ::stat(path.Native().c_str(), &about) == 0 && S_ISREG(about.st_mode);
}

bool IsFolder(const Path& path) {
    struct stat about {};
    return ::stat(path.Native().c_str(), &about) == 0 && S_ISDIR(about.st_mode);
}

Status CheckWritable(const Path& path) {
    const std::string name = path.Native();
    const Status allowed = Check(::access(name.c_str(), W_OK));
    return allowed ? native::CheckNotReadOnly(name) : allowed;
}

bool IsSameFile(const Path& first, const Path& second) {
    struct stat one {};
    struct stat other {};
    return ::stat(first.Native().c_str(), &one) == 0 && ::stat(second.Native().c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

Result<std::uint64_t> FreeSpace(const Path& path) {
    struct statvfs disk {};
    if (::statvfs(path.Native().c_str(), &disk) != 0) {
        return Status::LastError();
    }
    return std::uint64_t{disk.f_bavail} * disk.f_frsize;
}

Result<std::vector<FileInfo>> ListFolder(const Path& folder, const Sjis& pattern) {
    const std::string folderName = folder.Native();
    const Result<std::vector<std::string>> names = native::ListNames(folderName);
    if (!names) {
        return names.Error();
    }
    std::vector<std::pair<Sjis, const std::string*>> sorted;
    for (const std::string& name : *names) {
        // A backslash in a name would read as a separator, and lead somewhere else.
        const bool reachable = name.find('\\') == std::string::npos && !name.starts_with(native::kReplacementPrefix);
        if (const Sjis text = Sjis::FromUtf8(name); reachable && MatchesWildcard(text, pattern)) {
            sorted.emplace_back(text.Upper(), &name);
        }
    }
    std::sort(sorted.begin(), sorted.end());
    std::vector<FileInfo> entries;
    for (const auto& [key, name] : sorted) {
        if (std::optional<FileInfo> entry = InspectNative(folderName + "/" + *name, folder / Path::FromUtf8(*name))) {
            entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

std::vector<FileInfo> ListFiles(const Path& folder, const Sjis& pattern) {
    return ListKind(folder, pattern, false);
}

std::vector<FileInfo> ListSubfolders(const Path& folder, const Sjis& pattern) {
    return ListKind(folder, pattern, true);
}

Result<Bytes> ReadFile(const Path& path, std::size_t limit) {
    const Result<File> file = File::Open(path);
    return file ? file->Read(0, limit) : file.Error();
}

Result<Sjis> ReadText(const Path& path) {
    const Result<Bytes> bytes = ReadFile(path);
    return bytes ? Result(Sjis::FromBytes(*bytes)) : bytes.Error();
}

Status ReplaceFile(const Path& path, ByteView contents, Sharing sharing) {
    FileReplacement replacement(path, sharing);
    return replacement.Write(contents) ? replacement.Commit() : replacement.State();
}

Status AppendToFile(const Path& path, const Sjis& text) {
    Result<File> file = File::Open(path, File::Mode::Append);
    return file ? file->Write(text.View()) : file.Error();
}

Status CopyFile(const Path& source, const Path& target, IfExists ifExists) {
    const Result<File> original = File::Open(source);
    return original ? CopyFile(*original, target, ifExists) : original.Error();
}

Status CopyFile(const File& original, const Path& target, IfExists ifExists) {
    if (ifExists == IfExists::Fail && Exists(target)) {
        return Status::Error(EEXIST);
    }
    struct stat about {};
    if (::fstat(original.Number(), &about) != 0) {
        return Status::LastError();
    }
    FileReplacement copy(target);
    copy.SetModifiedTime(about.st_mtime);
    if (!copy.WriteFrom(original, 0, static_cast<std::uint64_t>(about.st_size))) {
        return copy.State();
    }
    return ifExists == IfExists::Fail ? copy.CommitAsNew(target) : copy.Commit();
}

Status MoveFile(const Path& source, const Path& target, IfExists ifExists) {
    const std::string from = source.Native();
    const std::string to = target.Native();
    // Both folders are reached first: the rename is then made between them, whatever is swapped in the meantime.
    Descriptor fromFolder;
    Descriptor toFolder;
    Status moved = native::CheckNotReadOnly(native::FolderOf(from));
    if (moved) {
        moved = native::ReachFolderBeneath(from, fromFolder);
    }
    if (moved) {
        moved = native::ReachFolderBeneath(to, toFolder);
    }
    if (moved) {
        moved = CheckStep(DiskStep::Rename, to);
    }
    if (moved) {
        const auto at = [](const Descriptor& folder) { return folder.IsOpen() ? folder.Number() : AT_FDCWD; };
        const auto named = [](const Descriptor& folder, const std::string& name) {
            return folder.IsOpen() ? native::LeafOf(name) : name;
        };
        const std::string fromName = named(fromFolder, from);
        const std::string toName = named(toFolder, to);
        moved = ifExists == IfExists::Fail
                    ? native::RenameToNewAt(at(fromFolder), fromName, at(toFolder), toName)
                    : Check(::renameat(at(fromFolder), fromName.c_str(), at(toFolder), toName.c_str()));
    }
    if (moved.Code() != EXDEV) {
        return moved;
    }
    if (const Status copied = CopyFile(source, target, ifExists); !copied) {
        return copied;
    }
    const Status synced = SyncFolder(Path::FromUtf8(native::FolderOf(to)));
    return synced ? RemoveFile(source) : synced;
}

Status RenameAsSpelt(const Path& source, const Path& target) {
    const std::string to = target.Parent().Native() + "/" + target.Leaf().Utf8();
    const Status allowed = CheckStep(DiskStep::Rename, to);
    return allowed ? native::RenameToNew(source.Native(), to) : allowed;
}

Status CopyTree(const Path& source, const Path& target) {
    const Result<std::vector<FileInfo>> entries = ListFolder(source);
    Status outcome = entries ? MakeFolders(target) : entries.Error();
    for (std::size_t i = 0; outcome && i < entries->size(); ++i) {
        if (const FileInfo& entry = (*entries)[i]; !entry.isLink) {
            const Path copy = target / entry.path.Leaf();
            outcome = entry.isFolder ? CopyTree(entry.path, copy) : CopyFile(entry.path, copy);
        }
    }
    return outcome;
}

Status RemoveFile(const Path& path) {
    return RemoveNative(path.Native(), false);
}

PreparedRemoval::PreparedRemoval(const Path& path)
    : m_name(path.Native()), m_folder(native::FolderOf(m_name)), m_leaf(native::LeafOf(m_name)) {
    m_state = native::ReachFolderBeneath(m_name, m_reached);
}

Status PreparedRemoval::Remove() const {
    Status allowed = m_state ? native::CheckNotReadOnly(m_folder) : m_state;
    allowed = allowed ? AskDiskGuard(DiskStep::Remove, m_name) : allowed;
    if (!allowed) {
        return allowed;
    }
    return Check(m_reached.IsOpen() ? ::unlinkat(m_reached.Number(), m_leaf.c_str(), 0) : ::unlink(m_name.c_str()));
}

Status RemoveFolder(const Path& path) {
    return RemoveNative(path.Native(), true);
}

Status RemoveTree(const Path& path) {
    const std::string name = path.Native();
    // An unset folder setting joined to an empty name must never empty a disk.
    return name == "/" ? Status::Error(EINVAL) : RemoveNativeTree(name);
}

namespace {

Status MakeFolderFor(const Path& path, Sharing sharing) {
    const std::string name = path.Native();
    if (::access(name.c_str(), F_OK) == 0) {
        return Status::Error(EEXIST);
    }
    Descriptor reached;
    Status allowed = native::ReachFolderBeneath(name, reached);
    if (allowed) {
        allowed = CheckStep(DiskStep::MakeFolder, name);
    }
    const bool inTemp = IsInTempFolder(name);
    const mode_t mode = inTemp ? 0700 : sharing == Sharing::Group ? 0770 : 0777;
    const std::string leaf = native::LeafOf(name);
    const Status made = !allowed           ? allowed
                        : reached.IsOpen() ? Check(::mkdirat(reached.Number(), leaf.c_str(), mode))
                                           : Check(::mkdir(name.c_str(), mode));
    if (!made || sharing != Sharing::Group || inTemp) {
        return made;
    }
    // mkdir takes no setgid bit. Without it a file made here by a teacher would get the teacher's own group, which
    // the server cannot read; and the umask must not take the group's writing away. As far as this disk allows: a USB
    // stick has no modes. A folder that has it all already is left alone: the service may set no setgid bit.
    // Below a shared folder the new folder is changed by what was opened, never by a link put in its place.
    const Descriptor opened(
        reached.IsOpen() ? ::openat(reached.Number(), leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                         : -1);
    struct stat about {};
    if (reached.IsOpen()) {
        if (opened.IsOpen() && ::fstat(opened.Number(), &about) == 0 && (about.st_mode & 07777) != 02770) {
            ::fchmod(opened.Number(), 02770);
        }
    } else if (::stat(name.c_str(), &about) == 0 && (about.st_mode & 07777) != 02770) {
        ::chmod(name.c_str(), 02770);
    }
    return made;
}

}  // namespace

Status MakeFolder(const Path& path) {
    return MakeFolderFor(path, Sharing::Everyone);
}

Status MakeFolders(const Path& path, Sharing sharing) {
    // One that another user made in TEMP first, or a link there, is not this user's to write in.
    const bool inTemp = IsInTempFolder(path.Native());
    if (inTemp ? TakeOwnFolder(path, false) : IsFolder(path)) {
        return {};
    }
    const Path parent = path.Parent();
    if (parent == path) {
        return Status::Error(ENOENT);  // A drive that is not ready is not ours to make.
    }
    const Status above = parent.empty() ? Status() : MakeFolders(parent);
    const Status made = above ? MakeFolderFor(path, sharing) : above;
    if (inTemp && made.IsExisting()) {
        return TakeOwnFolder(path, false) ? Status() : Status::Error(EACCES);
    }
    return made.IsExisting() && IsFolder(path) ? Status() : made;
}

namespace {

constexpr std::size_t kSyncsAtOnce = 16;

/// The first failure of a batch of syncs, from any of its threads.
class SyncOutcome {
public:
    void Add(const Status& synced) {
        const std::lock_guard locked(m_lock);
        m_first = m_first ? synced : m_first;
    }
    Status First() {
        const std::lock_guard locked(m_lock);
        return m_first;
    }

private:
    std::mutex m_lock;
    Status m_first;
};

/// Kept for the next batch of the thread that owns it: a batch is short, and making its threads anew is a good part
/// of it. A job that throws, as when memory runs out, fails the batch that it belongs to.
struct Syncers {
    /// Set by the owner before it posts a batch, which hands it to the workers.
    SyncOutcome* outcome = nullptr;
    WorkQueue workers{static_cast<int>(kSyncsAtOnce) - 1,
                      [this](const std::string& reason) { outcome->Add(Status::Error(EIO, "sync: " + reason)); }};
};

/// Calls `sync` for each index below `count` on several threads at once; gives the first failure.
template <class Sync>
Status SyncTogether(std::size_t count, Sync sync) {
    std::atomic<std::size_t> next = 0;
    SyncOutcome outcome;
    const auto syncSome = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            if (const Status synced = sync(i); !synced) {
                outcome.Add(synced);
            }
        }
    };
    thread_local Syncers syncers;
    syncers.outcome = &outcome;
    for (std::size_t i = 1; i < std::min(kSyncsAtOnce, count); ++i) {
        syncers.workers.Post(syncSome);
    }
    syncSome();
    syncers.workers.WaitForDone();
    return outcome.First();
}

}  // namespace

Status SyncFiles(const std::vector<Path>& files) {
    return SyncTogether(files.size(), [&](std::size_t i) {
        Result<File> opened = File::Open(files[i]);
        return opened ? opened->Sync() : opened.Error();
    });
}

Status SyncFiles(std::span<File> files) {
    return SyncTogether(files.size(), [&](std::size_t i) { return files[i].Sync(); });
}

Status SyncFolder(const Path& folder) {
    if (const Status allowed = AskDiskGuard(DiskStep::Sync, folder.Native()); !allowed) {
        return allowed;
    }
    const Descriptor opened(::open(folder.Native().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Status synced = opened.IsOpen() ? Check(::fsync(opened.Number())) : Status::LastError();
    // Some network folders cannot do it, and need not.
    return synced.Code() == EINVAL ? Status() : synced;
}

Status MakeLink(const Path& link, const Path& target) {
    const std::string name = link.Native();
    const Status allowed = CheckStep(DiskStep::Create, name);
    return allowed ? Check(::symlink(target.Native().c_str(), name.c_str())) : allowed;
}

Status SetReadOnly(const Path& path, bool readOnly) {
    const std::string name = path.Native();
    struct stat about {};
    if (::stat(name.c_str(), &about) != 0) {
        return Status::LastError();
    }
    return Check(::chmod(name.c_str(), readOnly ? about.st_mode & ~0222 : about.st_mode | S_IWUSR));
}

Status SetModifiedTime(const Path& path, std::time_t time) {
    const timespec times[2] = {{0, UTIME_OMIT}, {time, 0}};
    return Check(::utimensat(AT_FDCWD, path.Native().c_str(), times, 0));
}

Result<Path> MakeTemporaryFile(const Path& folder, const Sjis& prefix, const Sjis& extension) {
    constexpr unsigned kLastNumber = 0xFFFF;
    const unsigned first = std::random_device()() % kLastNumber;
    for (unsigned attempt = 0; attempt < kLastNumber; ++attempt) {
        const Path path = folder / Format("%s%04X%s", prefix, (first + attempt) % kLastNumber + 1, extension);
        const Status made = File::Open(path, File::Mode::CreateNew).Error();
        if (!made.IsExisting()) {
            return made ? Result(path) : made;
        }
    }
    return Status::Error(EEXIST);
}

}  // namespace kuralim
