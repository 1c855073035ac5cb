#include "formats/leftovers.h"

#include <algorithm>
#include <optional>

#include "base/files.h"
#include "base/format.h"
#include "base/places.h"

namespace kuralim {
namespace {

constexpr char kAsideFolder[] = "LEFTOVER";
/// Files are gathered here first, so that a move cut short is taken up again and never splits a note.
constexpr char kGatheringFolder[] = "MOVING";
constexpr char kFirstPageFile[] = "KNT1100.TMP";

bool IsEditorFileName(const Sjis& name) {
    constexpr std::size_t kPrefixLength = 3;
    constexpr std::size_t kStemLength = 7;
    const std::string stem = name.Before(".").Upper().Raw();
    return stem.size() == kStemLength && stem.starts_with("KN") && stem[2] >= 'A' && stem[2] <= 'Z' &&
           stem.find_first_not_of("0123456789ABCDEF", kPrefixLength) == std::string::npos;
}

std::optional<Leftover> LeftoverIn(const Path& folder) {
    // Where a folder holds both kinds, the pages are never the older.
    Leftover leftover{LeftoverKind::WorkingCopy, folder};
    if (IsFile(leftover.HeaderFile()) && IsFile(folder / kFirstPageFile)) {
        return leftover;
    }
    leftover.kind = LeftoverKind::UnsavedNote;
    return IsFile(leftover.NoteFile()) ? std::optional(leftover) : std::nullopt;
}

std::vector<FileInfo> NumberedFolders(const Path& tempFolder) {
    // Never the notes in one that another user put in its place, where users share TEMP.
    if (!TakeOwnFolder(tempFolder / kAsideFolder, false)) {
        return {};
    }
    std::vector<FileInfo> folders = ListSubfolders(tempFolder / kAsideFolder);
    std::erase_if(folders, [](const FileInfo& folder) { return !folder.name.IsDigits(); });
    return folders;
}

}  // namespace

Path Leftover::NoteFile() const {
    return folder / "KNP1001.TMP";
}

Path Leftover::SessionFile() const {
    return folder / "KNP1002.TMP";
}

Path Leftover::HeaderFile() const {
    return folder / "KNH1000.TMP";
}

std::vector<Leftover> FindLeftovers(const Path& tempFolder) {
    std::vector<Leftover> leftovers;
    const auto look = [&](const Path& folder) {
        if (const auto leftover = LeftoverIn(folder)) {
            leftovers.push_back(*leftover);
        }
    };
    for (const FileInfo& folder : NumberedFolders(tempFolder)) {
        look(folder.path);
    }
    look(tempFolder);
    return leftovers;
}

Status SetLeftoverAside(const Path& tempFolder) {
    const Path gathering = tempFolder / kAsideFolder / kGatheringFolder;
    if (!LeftoverIn(tempFolder) && !IsFolder(gathering)) {
        return {};
    }
    if (const Status made = MakeFolders(gathering); !made) {
        return made;
    }
    for (const Path& file : ListEditorFiles(tempFolder)) {
        if (const Status moved = MoveFile(file, gathering / file.Leaf()); !moved) {
            return moved;
        }
    }
    const std::vector<FileInfo> folders = NumberedFolders(tempFolder);
    const int number = folders.empty() ? 1 : folders.back().name.ToInt() + 1;
    return MoveFile(gathering, tempFolder / kAsideFolder / Format("%06d", number), IfExists::Fail);
}

void DeleteLeftover(const Leftover& leftover) {
    // The header goes first: without it, the pages that remain after a failure are no leftover.
    RemoveFile(leftover.HeaderFile()).Ignore();
    for (const Path& file : ListEditorFiles(leftover.folder)) {
        RemoveFile(file).Ignore();
    }
    if (leftover.folder.Parent().Name().EqualsNoCase(kAsideFolder)) {
        RemoveFolder(leftover.folder).Ignore();
    }
}

std::vector<Path> ListEditorFiles(const Path& folder) {
    std::vector<Path> files;
    for (const FileInfo& file : ListFiles(folder, "KN*")) {
        if (IsEditorFileName(file.name)) {
            files.push_back(file.path);
        }
    }
    return files;
}

}  // namespace kuralim
