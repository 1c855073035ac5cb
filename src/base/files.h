#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/descriptor.h"
#include "base/file.h"
#include "base/path.h"
#include "base/result.h"

namespace kuralim {

struct FileInfo {
    Path path;
    Sjis name;
    std::uint64_t size = 0;
    std::time_t modified = 0;
    bool isFolder = false;  ///< Also for a link to a folder.
    bool isLink = false;
    bool isReadOnly = false;  ///< By its mode bits, so that it means the same to root.
};

std::optional<FileInfo> Inspect(const Path& path);
bool Exists(const Path& path);
bool IsFile(const Path& path);
bool IsFolder(const Path& path);
/// Whether this process may change the file, or create files in the folder.
Status CheckWritable(const Path& path);
/// Whether both names lead to one existing file or folder.
bool IsSameFile(const Path& first, const Path& second);
/// Bytes free for this user on the disk that holds `path`.
Result<std::uint64_t> FreeSpace(const Path& path);

/// The entries whose names match `pattern`, sorted by name without case. Leaves out ".", ".." and the temporary files
/// of replacements under way.
Result<std::vector<FileInfo>> ListFolder(const Path& folder, const Sjis& pattern = "*");
/// Only files, or only folders; empty when the folder cannot be read.
std::vector<FileInfo> ListFiles(const Path& folder, const Sjis& pattern = "*");
std::vector<FileInfo> ListSubfolders(const Path& folder, const Sjis& pattern = "*");

/// The whole file, or its first `limit` bytes.
Result<Bytes> ReadFile(const Path& path, std::size_t limit = SIZE_MAX);
Result<Sjis> ReadText(const Path& path);

/// Write, sync, rename: the file is wholly old or wholly new at every moment. It keeps its mode; `sharing` is for a
/// file that is made.
Status ReplaceFile(const Path& path, ByteView contents, Sharing sharing = Sharing::Everyone);
inline Status ReplaceFile(const Path& path, const Sjis& text, Sharing sharing = Sharing::Everyone) {
    return ReplaceFile(path, text.View(), sharing);
}
/// One write at the end of the file, which is made if missing.
Status AppendToFile(const Path& path, const Sjis& text);

enum class IfExists { Replace, Fail };

/// The target appears whole or not at all, with the source's time of last change.
Status CopyFile(const Path& source, const Path& target, IfExists ifExists = IfExists::Replace);
/// The same from a file already open, such as one that OpenBeneath took.
Status CopyFile(const File& original, const Path& target, IfExists ifExists = IfExists::Replace);
/// Files also cross disks; the source goes only when the target is whole. A folder can only be renamed.
Status MoveFile(const Path& source, const Path& target, IfExists ifExists = IfExists::Replace);
/// Renames on one disk and never replaces. It does not look for another spelling of the target's last name, which costs
/// a listing: for many files in a folder whose names one program alone makes.
Status RenameAsSpelt(const Path& source, const Path& target);
/// Copies a folder with all below it, except links.
Status CopyTree(const Path& source, const Path& target);
/// Removes a file or a link.
Status RemoveFile(const Path& path);
/// RemoveFile with its names made beforehand, so that it takes no memory: for taking back what a step left where the
/// lack of memory that may have ended it still lasts.
class PreparedRemoval {
public:
    explicit PreparedRemoval(const Path& path);
    Status Remove() const;

private:
    std::string m_name;
    std::string m_folder;
    std::string m_leaf;
    Descriptor m_reached;  ///< Below a shared folder, the one that holds the file.
    Status m_state;
};
/// Removes an empty folder.
Status RemoveFolder(const Path& path);
/// Removes a folder with all below it, following no link. What is already missing is no failure.
Status RemoveTree(const Path& path);
/// One level; fails with IsExisting() if the name is taken.
Status MakeFolder(const Path& path);
/// With the folders above it; an existing folder is no failure. `sharing` is for the last one, if it is made.
Status MakeFolders(const Path& path, Sharing sharing = Sharing::Everyone);
/// Makes the names in a folder outlast a power cut; for use before the only other copy of a file is given up.
Status SyncFolder(const Path& folder);
/// Waits until the contents of all the files are on the disk. Several syncs at once take hardly longer than one, so
/// they go together. Their names in their folders are the folders' to sync. Gives the first failure.
Status SyncFiles(const std::vector<Path>& files);
/// For files still open, which then need not be found again by name.
Status SyncFiles(std::span<File> files);
Status MakeLink(const Path& link, const Path& target);
Status SetReadOnly(const Path& path, bool readOnly);
Status SetModifiedTime(const Path& path, std::time_t time);
/// Creates an empty file named `prefix`, four hexadecimal digits and `extension`, under a name that was free.
Result<Path> MakeTemporaryFile(const Path& folder, const Sjis& prefix, const Sjis& extension = ".TMP");

}  // namespace kuralim
