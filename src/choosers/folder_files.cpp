#include "choosers/folder_files.h"

#include <algorithm>

#include "base/files.h"
#include "choosers/folder_listing.h"

namespace kuralim::choosers {
namespace {

constexpr std::string_view kSuffixCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::size_t kRadix = kSuffixCharacters.size();
constexpr std::size_t kSuffixCount = 1 + kRadix + kRadix * kRadix;
constexpr std::size_t kLongestExtension = 4;

Sjis Suffix(std::size_t number) {
    if (number == 0) {
        return {};
    }
    if (number <= kRadix) {
        return Sjis() + kSuffixCharacters[number - 1];
    }
    const std::size_t pair = number - 1 - kRadix;
    return Sjis() + kSuffixCharacters[pair / kRadix] + kSuffixCharacters[pair % kRadix];
}

void WriteDeleteLog(const Path& backup, const DeleteRecord& record) {
    const Path log = backup.WithExtension(backup.HasExtension(".LOG") ? Sjis(".DEL") : Sjis(".LOG"));
    // The backup is what matters; a log that cannot be written does not hold up the deletion.
    Profile(log)
        .Change([&](IniText& text) {
            text.Set("DeleteLog", "Name", record.name);
            text.Set("DeleteLog", "Id", record.id);
            text.Set("Log", "Date", record.time.Text("%Y%m%d%H%M"));
        })
        .Ignore();
}

bool BackUp(FolderHost& host, const Path& file, const Path& folder) {
    const Path backup = folder / Path::FromUtf8(ShownPath(file.Leaf()).toUpper().toStdString());
    if ((!IsFolder(folder) && !MakeFolder(folder)) || IsSameFile(file, backup) || !CopyFile(file, backup)) {
        return false;
    }
    if (host.Options().makesCopiesWritable) {
        SetReadOnly(backup, false).Ignore();
    }
    if (const std::optional<DeleteRecord> record = host.RecordDeletion()) {
        WriteDeleteLog(backup, *record);
    }
    return true;
}

}  // namespace

MyFolderState PrepareMyFolder(const FolderPlaces& places) {
    if (IsFolder(places.MyFolder())) {
        return MyFolderState::Ready;
    }
    if (!places.defaultMyFolder.empty()) {
        return MyFolderState::Missing;
    }
    return !places.userFolder.empty() && MakeFolder(places.MyFolder()) ? MyFolderState::Ready
                                                                       : MyFolderState::NotCreatable;
}

bool IsUsableName(const Sjis& name) {
    const bool hasControl = std::ranges::any_of(name.View(), [](std::uint8_t byte) { return byte < ' '; });
    return !name.empty() && name != "." && name != ".." && !hasControl && name.FindAnyOf("\\/:*?\"<>|") == Sjis::npos;
}

NewFile CreateUnderFreeName(const Path& pattern, const std::function<Status(const Path&)>& create) {
    const Sjis name = pattern.Name();
    if (!name.Contains(kSuffixPlaceholder)) {
        return {pattern, create(pattern)};
    }
    const Sjis stem = name.Before(kSuffixPlaceholder);
    const Sjis extension = name.After(kSuffixPlaceholder).Left(kLongestExtension);
    for (std::size_t number = 0; number < kSuffixCount; ++number) {
        const Path candidate = pattern.Parent() / (stem + Suffix(number) + extension);
        if (Exists(candidate)) {
            continue;
        }
        if (const Status status = create(candidate); !status.IsExisting()) {
            return {candidate, status};
        }
    }
    return {{}, Status::Error(EEXIST)};
}

std::optional<Path> MakeUniqueFileName(const Path& pattern) {
    const NewFile free = CreateUnderFreeName(pattern, [](const Path&) { return Status(); });
    return free.status ? std::optional(free.path) : std::nullopt;
}

Sjis PathBelow(const Path& root, const Path& folder) {
    const std::vector<Sjis> names = folder.Components();
    Sjis below;
    for (std::size_t i = root.Components().size(); i < names.size(); ++i) {
        below += "\\" + names[i];
    }
    return below;
}

Sjis OwnerWord(FolderKind kind) {
    return kind == FolderKind::Mine ? Sjis("自分") : Sjis("みんな");
}

Sjis DescribePlace(const FolderPlaces& places, FolderKind kind, const Path& file) {
    return OwnerWord(kind) + "のフォルダ" + PathBelow(places.Root(kind), file.Parent()) + "へ" + file.Name();
}

Path BackupFolder(const FolderPlaces& places) {
    return places.Desk().editer.minnaBackupPath;
}

DeleteResult DeleteFromFolder(FolderHost& host, FolderKind kind, const Path& file) {
    // Teachers protect a file by making it read-only. That comes first, so that no log tells of its deletion.
    if (const std::optional<FileInfo> info = Inspect(file); !info || info->isReadOnly) {
        return DeleteResult::Failed;
    }
    const Path backups = kind == FolderKind::Everyone ? BackupFolder(host.Places()) : Path();
    if (!backups.empty() && !BackUp(host, file, backups)) {
        return DeleteResult::BackupFailed;
    }
    if (!RemoveFile(file)) {
        return DeleteResult::Failed;
    }
    RemoveFile(ThumbnailFileOf(file)).Ignore();
    return DeleteResult::Deleted;
}

}  // namespace kuralim::choosers
