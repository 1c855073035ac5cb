#include "printing/contents/note_lists.h"

#include "base/files.h"
#include "base/format.h"
#include "base/profile.h"
#include "formats/note/reader.h"

namespace kuralim::printing {
namespace {

Sjis RecordNumberOf(EntryNumber number) {
    return number.IsParent() ? Format("%d", number.major) : Format("%d.%d", number.major, number.minor);
}

Sjis KeywordsOf(const TaggedRecord& entry) {
    std::vector<Sjis> keywords{entry.Get("KEY1"), entry.Get("KEY2"), entry.Get("KEY3")};
    std::erase(keywords, Sjis());
    return Join(keywords, ",");
}

}  // namespace

bool ListedNote::Exists() const {
    return hasPlainName && IsFile(path);
}

std::vector<DatabaseEntry> ReadLiveEntries(const Path& databaseFolder, bool parentsOnly) {
    std::vector<DatabaseEntry> live;
    for (DatabaseEntry& entry : ReadDatabaseEntries(databaseFolder).ValueOr({})) {
        const bool followsItsParent = !live.empty() && live.back().number.major == entry.number.major;
        if (!entry.IsDeleted() && (entry.number.IsParent() || (followsItsParent && !parentsOnly))) {
            live.push_back(std::move(entry));
        }
    }
    return live;
}

std::vector<ListedNote> ListEntryNotes(const std::vector<DatabaseEntry>& entries, const Path& noteFolder) {
    std::vector<ListedNote> notes;
    notes.reserve(entries.size());
    for (const DatabaseEntry& entry : entries) {
        notes.push_back({.path = noteFolder / (entry.number.NoteName() + ".NTD"),
                         .recordNumber = RecordNumberOf(entry.number),
                         .kind = entry.tags.Get("CAT1"),
                         .keywords = KeywordsOf(entry.tags)});
    }
    return notes;
}

std::vector<ListedNote> ListPostNotes(const SchoolFolders& folders, const Sjis& shortName) {
    const auto board = Profile(BoardFile(folders.dataRoot, shortName)).Read();
    const int lastNumber = board->GetInt(kPostSection, "End");
    const Path noteFolder = BoardNoteFolder(folders.networkRoot, shortName);
    std::vector<ListedNote> notes;
    for (const auto& [number, post] : ReadPosts(*board)) {
        const TaggedRecord record = TaggedRecord::From(post.record);
        const Sjis& name = record.Get("FILE");
        if (number <= lastNumber && record.Number("DELF") == 0 && !name.empty()) {
            notes.push_back({.path = noteFolder / (name + ".NTD"), .hasPlainName = IsPlainName(name)});
        }
    }
    return notes;
}

Path MapPictureFile(const SchoolFolders& folders, const DatabaseInfo& database) {
    return DatabaseFolder(folders.networkRoot, database.shortName) / "MAP.PNG";
}

bool HasMapPicture(const SchoolFolders& folders, const DatabaseInfo& database) {
    return !database.shortName.empty() && IsFile(MapPictureFile(folders, database));
}

int CountNotePages(const ListedNote& note) {
    if (!note.Exists()) {
        return 0;
    }
    const Result<NoteHeader> header = ReadNoteHeader(note.path);
    return header && header->PageCount() <= NoteHeader::kMaxPages ? header->PageCount() : 0;
}

}  // namespace kuralim::printing
