#include "client/shell/helpers/note_files.h"

#include <algorithm>
#include <set>

#include "base/file.h"
#include "base/files.h"
#include "base/format.h"
#include "client/shell/boxes/message_boxes.h"
#include "formats/note/reader.h"

namespace kuralim::client {
namespace {

using FileOperation = Status (*)(const Path&, const Path&, IfExists);

Transfer TransferWithMessage(FileOperation operation, const Path& source, const Path& target) {
    if (!File::Open(source)) {
        ShowCannotRead(source);
        return Transfer::Failed;
    }
    const Status status = operation(source, target, IfExists::Fail);
    if (status) {
        SetReadOnly(target, false).Ignore();
        return Transfer::Done;
    }
    if (status.IsDiskFull()) {
        return Transfer::DiskFull;
    }
    ShowCannotWrite(target);
    return Transfer::Failed;
}

Sjis ListedDate(const NoteHeader& header) {
    LocalTime time = header.WrittenAt();
    // The lists take one more year without a century for the 1900s than the editor does.
    if (time.year == 2090 && header.Get(NoteField::TimeStamp).empty()) {
        time.year = 1990;
    }
    return Format("%04d.%02d.%02d %02d:%02d", time.year, time.month, time.day, time.hour, time.minute);
}

}  // namespace

Path MakeTempNoteName(const Path& folder, const Path& reserved) {
    std::set<Sjis> taken;
    for (const FileInfo& entry : ListFolder(folder, "NOTED*.NTD").ValueOr({})) {
        taken.insert(entry.name.Upper());
    }
    for (int number = 0;; ++number) {
        const Sjis name = Format("NOTED%02d.NTD", number);
        if (!taken.contains(name) && !reserved.SameAs(folder / name)) {
            return folder / name;
        }
    }
}

Sjis PathBelow(const Path& root, const Path& folder) {
    const std::vector<Sjis> names = folder.Components();
    const auto depth = static_cast<std::ptrdiff_t>(std::min(root.Components().size(), names.size()));
    return Join({names.begin() + depth, names.end()}, "\\");
}

Transfer CopyFileWithMessage(const Path& source, const Path& target) {
    return TransferWithMessage(CopyFile, source, target);
}

Transfer MoveFileWithMessage(const Path& source, const Path& target) {
    return TransferWithMessage(MoveFile, source, target);
}

bool CopyFileReportAll(const Path& source, const Path& target) {
    const Transfer result = CopyFileWithMessage(source, target);
    if (result == Transfer::DiskFull) {
        ShowCannotWrite(target);
    }
    return result == Transfer::Done;
}

std::vector<NoteEntry> ReadNoteEntries(const Path& folder, const Sjis& pattern) {
    std::vector<NoteEntry> notes;
    for (const FileInfo& file : ListFiles(folder, pattern)) {
        if (const auto header = ReadNoteHeader(file.path)) {
            notes.push_back({
                .path = file.path,
                .title = header->Title(),
                .author = header->Author(),
                .pageCount = header->PageCount(),
                .date = ListedDate(*header),
            });
        }
    }
    return notes;
}

}  // namespace kuralim::client
