#include "editor/dialogs/note_listing.h"

#include <algorithm>

#include "base/files.h"
#include "formats/japanese_text.h"
#include "formats/note/reader.h"

namespace kuralim::editor {

std::vector<NoteEntry> ListNotes(const Path& folder, const Path& root) {
    std::vector<NoteEntry> entries;
    if (const Path parent = folder.Parent(); !folder.SameAs(root) && !parent.empty() && !parent.SameAs(folder)) {
        entries.push_back({NoteEntry::Kind::Parent, parent});
    }
    for (const FileInfo& below : ListSubfolders(folder)) {
        entries.push_back({NoteEntry::Kind::Folder, below.path, below.name});
    }
    const auto firstNote = std::ssize(entries);
    for (const FileInfo& file : ListFiles(folder, "*.NTD")) {
        if (const Result<NoteHeader> header = ReadNoteHeader(file.path)) {
            entries.push_back(
                {NoteEntry::Kind::Note, file.path, header->Title(), header->PageCount(), header->WrittenAt()});
        }
    }
    std::ranges::stable_sort(entries.begin() + firstNote, entries.end(), std::greater(), &NoteEntry::written);
    return entries;
}

Sjis AbbreviatePath(const Path& folder) {
    constexpr std::size_t kLength = 20;
    return ShortenText(folder.Text(), kLength);
}

}  // namespace kuralim::editor
