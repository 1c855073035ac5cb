#pragma once

#include <QString>
#include <vector>

#include "choosers/folder_host.h"

namespace kuralim::choosers {

enum class FileKind { Picture, Text, Wave, Midi, Video, Other };

/// By the extension, in any case.
FileKind KindOfFile(const Path& file, const FolderOptions& options);

constexpr bool IsPlayable(FileKind kind) {
    return kind == FileKind::Wave || kind == FileKind::Midi || kind == FileKind::Video;
}

/// The file that may hold a small copy of a picture. Kuralim reads and deletes these, and never makes one.
inline Path ThumbnailFileOf(const Path& picture) {
    return picture + ".smn";
}

enum class FileFilter { Pictures, Texts, Sounds, Videos, Everything, FoldersOnly };

struct FolderEntry {
    enum class Kind { Parent, Folder, File };

    Kind kind = Kind::File;
    /// A file's is in upper case.
    QString shownName;
    /// As the disk spells it.
    Path path;

    bool IsFile() const { return kind == Kind::File; }
};

/// The parent entry, unless `folder` is `root` or has no parent; then folders; then files; each sorted without case.
std::vector<FolderEntry> ListFolderEntries(const FolderHost& host, const Path& folder, const Path& root,
                                           FileFilter filter);

/// A name or path in full, even where CP932 cannot hold it.
inline QString ShownPath(const Path& path) {
    return QString::fromStdString(path.Utf8());
}

}  // namespace kuralim::choosers
