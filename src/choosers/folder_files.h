#pragma once

#include <functional>
#include <optional>

#include "base/result.h"
#include "choosers/folder_host.h"

// The file operations behind my folder and everyone's folder. A *pattern* is a path whose name holds "??" where a
// suffix may go to make the name a free one.
namespace kuralim::choosers {

inline constexpr char kSuffixPlaceholder[] = "??";

enum class MyFolderState {
    Ready,
    Missing,  ///< The school named a folder that cannot be entered; that one is never created.
    NotCreatable,
};

MyFolderState PrepareMyFolder(const FolderPlaces& places);

/// Whether a typed name can be one file or folder name.
bool IsUsableName(const Sjis& name);

/// The first free name, trying no suffix, then 0 to Z, then 00 to ZZ; none when all are taken.
std::optional<Path> MakeUniqueFileName(const Path& pattern);

struct NewFile {
    Path path;  ///< Empty when no name was free.
    Status status;
};

/// Lets `create` make the file under the first free name. It must not replace a file: when it fails with
/// `IsExisting`, because another PC was quicker, the next name is tried.
NewFile CreateUnderFreeName(const Path& pattern, const std::function<Status(const Path&)>& create);

/// "自分" or "みんな".
Sjis OwnerWord(FolderKind kind);

/// Where a new file went, as messages say it: "みんなのフォルダ\SUBへNAME.JPG".
Sjis DescribePlace(const FolderPlaces& places, FolderKind kind, const Path& file);

/// The names from `root` down to `folder`, each with a backslash before it.
Sjis PathBelow(const Path& root, const Path& folder);

/// Empty when deleted files are not backed up.
Path BackupFolder(const FolderPlaces& places);

enum class DeleteResult { Deleted, BackupFailed, Failed };

/// Deletes a file and its thumbnail. One of everyone's folder is first backed up and logged, if the school wants that.
DeleteResult DeleteFromFolder(FolderHost& host, FolderKind kind, const Path& file);

}  // namespace kuralim::choosers
