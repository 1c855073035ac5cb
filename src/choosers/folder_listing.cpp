#include "choosers/folder_listing.h"

#include <algorithm>

#include "base/files.h"

namespace kuralim::choosers {
namespace {

bool IsHidden(const FileInfo& file) {
    return file.path.Leaf().Utf8().starts_with('.');
}

bool Passes(const FileInfo& file, FileFilter filter, const FolderOptions& options, bool png) {
    if (file.path.Extension().empty() || (filter != FileFilter::Texts && file.name.Upper().Contains(".SMN"))) {
        return false;
    }
    const FileKind kind = KindOfFile(file.path, options);
    switch (filter) {
    case FileFilter::Pictures:
        if (file.path.HasExtension(".BUB")) {
            return options.listsBubblesAsPictures;
        }
        return kind == FileKind::Picture && !file.path.HasExtension(".EMF") && (png || !file.path.HasExtension(".PNG"));
    case FileFilter::Texts: return kind == FileKind::Text;
    case FileFilter::Sounds: return kind == FileKind::Wave || kind == FileKind::Midi;
    case FileFilter::Videos: return kind == FileKind::Video;
    case FileFilter::Everything: return !IsHidden(file);
    case FileFilter::FoldersOnly: return false;
    }
    return false;
}

}  // namespace

FileKind KindOfFile(const Path& file, const FolderOptions& options) {
    const std::string extension = file.Extension().Upper().Raw();
    const auto isOneOf = [&](std::initializer_list<std::string_view> names) {
        return std::ranges::find(names, extension) != names.end();
    };
    if (isOneOf({".BMP", ".JPG", ".JPEG", ".GIF", ".PNG"}) || (options.knowsMetafiles && extension == ".EMF")) {
        return FileKind::Picture;
    }
    if (isOneOf({".AVI", ".MPG", ".MPEG", ".ASF"}) || (options.knowsWmv && extension == ".WMV")) {
        return FileKind::Video;
    }
    if (isOneOf({".MID", ".MIDI"})) {
        return FileKind::Midi;
    }
    if (extension == ".WAV") {
        return FileKind::Wave;
    }
    return extension == ".TXT" ? FileKind::Text : FileKind::Other;
}

std::vector<FolderEntry> ListFolderEntries(const FolderHost& host, const Path& folder, const Path& root,
                                           FileFilter filter) {
    std::vector<FolderEntry> entries;
    const Path parent = folder.Parent();
    if (!folder.SameAs(root) && !parent.empty() && !parent.SameAs(folder)) {
        entries.push_back({FolderEntry::Kind::Parent, "..", parent});
    }
    const FolderOptions options = host.Options();
    const bool png = host.ListsPng();
    for (const FileInfo& file : ListFolder(folder).ValueOr({})) {
        const QString name = ShownPath(file.path.Leaf());
        if (file.isFolder && !IsHidden(file)) {
            entries.push_back({FolderEntry::Kind::Folder, name, file.path});
        } else if (!file.isFolder && Passes(file, filter, options, png)) {
            entries.push_back({FolderEntry::Kind::File, name.toUpper(), file.path});
        }
    }
    std::ranges::stable_sort(entries, {}, &FolderEntry::kind);
    return entries;
}

}  // namespace kuralim::choosers
