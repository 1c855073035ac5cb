#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/descriptor.h"
#include "base/path.h"
#include "base/result.h"

namespace kuralim {

enum class BeneathWalk;
namespace native {
struct Beneath;
}

/// Who may read what is made: a file (or folder) that is made new; Everyone before the umask, Group whatever it is.
/// One that is replaced keeps its own mode.
enum class Sharing {
    Everyone,  ///< 0666 for a file, 0777 for a folder.
    Group,     ///< 0660; a folder 2770, so that what is made in it stays the group's. The roster and the passwords.
};

/// An open regular file. To write a whole file use ReplaceFile or FileReplacement instead.
class File {
public:
    enum class Mode {
        Read,
        Update,          ///< Read and write; must exist.
        UpdateOrCreate,  ///< Read and write; made empty if missing.
        Truncate,        ///< Read and write; made or emptied.
        Append,          ///< Each Write goes to the end; made if missing.
        CreateNew,       ///< Fails with IsExisting() if the name is taken, even by a link.
        CreatePrivate,   ///< Like CreateNew, for the owner's eyes only.
    };

    File() = default;
    /// `sharing` is for a file that the call makes.
    static Result<File> Open(const Path& path, Mode mode = Mode::Read, Sharing sharing = Sharing::Everyone);
    /// Open() of a name that Path::Native() has spelt already, so that a missing one is not looked for again.
    static Result<File> OpenSpelt(const std::string& name, Mode mode = Mode::Read, Sharing sharing = Sharing::Everyone);

    bool IsOpen() const { return m_descriptor.IsOpen(); }
    int Number() const { return m_descriptor.Number(); }
    /// Zero on failure.
    std::uint64_t Size() const;

    /// Fills `buffer` unless the file ends first; gives the number of bytes read. Safe from several threads.
    Result<std::size_t> ReadAt(std::uint64_t offset, ByteSpan buffer) const;
    /// Up to `count` bytes: fewer where the file ends. Never allocates more than the file holds.
    Result<Bytes> Read(std::uint64_t offset, std::size_t count) const;

    /// At the end of what Write has written so far.
    Status Write(ByteView bytes);
    Status WriteAt(std::uint64_t offset, ByteView bytes);
    /// Cuts the file back to `size` bytes, such as after a write that failed part-way. It frees room, so the disk
    /// guard is asked as for a removal.
    Status Shorten(std::uint64_t size);
    Status Sync();
    void Close() { m_descriptor.Close(); }

    /// Gives a file that was just made the mode of Sharing::Group, whatever the umask.
    static void MakeGroupsFile(int descriptor);

private:
    friend class FileReplacement;
    friend Result<File> OpenBeneath(const Path& root, const Path& path, BeneathWalk walk);
    static Result<File> OpenNative(const std::string& name, Mode mode, Sharing sharing = Sharing::Everyone);
    /// OpenSpelt(); `there` says that the name was there a moment ago, so that it is not looked for again.
    static Result<File> OpenSpelt(const std::string& name, Mode mode, Sharing sharing, bool there);
    /// For reading `name`, found below a folder, or changing it in place (Mode::Update); see OpenBeneath.
    static Result<File> OpenBeneathNative(const native::Beneath& beneath, const std::string& name, BeneathWalk walk,
                                          Mode mode = Mode::Read);

    Descriptor m_descriptor;
    std::string m_name;  ///< What the disk seam is told.
};

/// Writes a file's next contents beside it; Commit syncs them and renames them into place. Until then, and after any
/// failure, the old file is untouched, and nothing stray is left. The mode of the old file is kept; a new one is made
/// as `sharing` says. A read-only file is refused.
class FileReplacement {
public:
    /// Touches no file but its own temporary one. A failure is remembered and given by Write and Commit.
    explicit FileReplacement(const Path& target, Sharing sharing = Sharing::Everyone);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    /// The first failure so far.
    Status State() const { return m_state; }
    Status Write(ByteView bytes);
    /// Appends `count` bytes of `source` from `offset`; fails if it is shorter.
    Status WriteFrom(const File& source, std::uint64_t offset, std::uint64_t count);
    /// Mends bytes already written.
    Status WriteAt(std::uint64_t offset, ByteView bytes);
    std::uint64_t Size() const { return m_size; }
    /// Where the bytes lie until Commit.
    const Path& TemporaryPath() const { return m_temporary; }
    /// Does the slow half of Commit ahead of it, for callers that commit under a lock.
    Status Sync();
    /// Has the disk begin writing the contents so far without waiting, for a caller that syncs several files.
    void StartSync();
    /// Call it before Sync or Commit. Otherwise the file is dated when it is synced.
    void SetModifiedTime(std::time_t time) { m_modified = time; }
    /// Keeps the file open once renamed into place, as Written(), until this is destroyed.
    void KeepOpen() { m_keepsOpen = true; }
    /// The file being written; after a commit only while it is kept open.
    const File& Written() const { return m_file; }

    Status Commit();
    /// Does all of Commit but the rename itself, with everything in it that allocates or waits for the disk, so that
    /// a Commit after it cannot throw: for files replaced as one change, where a throw between two renames would
    /// leave one replaced and the change told as never made.
    Status PrepareCommit();
    /// Commit without waiting for the disk, for a caller that syncs many files at once afterwards (SyncFiles).
    Status CommitUnsynced();
    /// For a file whose name is only known once it is whole. `target` must be on the same disk.
    Status CommitAs(const Path& target);
    /// Never replaces: fails with IsExisting(), after which another name may be tried.
    Status CommitAsNew(const Path& target);
    /// CommitAsNew without waiting for the disk, as CommitUnsynced.
    Status CommitAsNewUnsynced(const Path& target);
    /// CommitAsNewUnsynced that hands the file on still open, for SyncFiles.
    Result<File> CommitAsNewUnsyncedOpen(const Path& target);

private:
    /// What a rename of the temporary file onto a target needs, made before it.
    struct Renaming {
        std::string name;  ///< The target's.
        /// Below a shared folder, renamed relative to the folders.
        bool isBeneath = false;
        Descriptor reached;
        int folder = -1;  ///< Of the target, for renameat.
        std::string from;
        std::string to;
    };

    Status Remember(Status status);
    Status Rename(const Path& target, bool mayReplace);
    Status Prepare(const Path& target, Renaming& renaming);
    Status Rename(const Renaming& renaming, bool mayReplace);
    void Stamp();
    void LeaveUnsynced();
    Result<File> CreateBeneath(File::Mode mode, Sharing sharing);

    Path m_target;
    Path m_temporary;
    std::string m_temporaryLeaf;  ///< Its last name, for the folder below a shared one.
    Descriptor m_folder;          ///< Below a shared folder, the one that holds the temporary file.
    File m_file;
    Status m_state;
    std::uint64_t m_size = 0;
    std::optional<std::time_t> m_modified;
    bool m_synced = false;
    bool m_pending = false;  ///< The temporary file exists.
    bool m_keepsOpen = false;
    std::optional<Renaming> m_prepared;  ///< For Commit, once PrepareCommit has succeeded.
};

}  // namespace kuralim
