#include "kit/school_contents.h"

#include <stdexcept>

#include "base/files.h"
#include "base/format.h"
#include "formats/board_files.h"
#include "formats/disk_pages.h"

namespace kuralim::kit {
namespace {

void Require(Status status) {
    if (!status) {
        throw std::runtime_error("cannot prepare the school: " + status.Message());
    }
}

/// Appends a data page that holds just this record.
void AppendPage(Bytes& store, const Sjis& record) {
    using namespace disk_pages;
    if (store.size() / kPageSize % kPagesPerDirectory == 0) {
        store.resize(store.size() + kPageSize);
    }
    Page page{};
    StoreLe16(&page[SlotAt(0)], kRecordArea);
    StoreLe16(&page[kRecordArea], static_cast<std::uint16_t>(record.size()));
    std::copy(record.Raw().begin(), record.Raw().end(), &page[kRecordArea + kLengthSize]);
    store.insert(store.end(), page.begin(), page.end());
}

}  // namespace

void AddPosts(const School& school, const NoteBuilder& note, const TaggedRecord& tags, int count) {
    const Bytes bytes = note.Encode();
    const Path folder = BoardNoteFolder(school.NetworkPath(), "B0001");
    Require(MakeFolders(folder));
    Require(Profile(BoardFile(school.KuralimPath(), "B0001")).Change([&](IniText& board) {
        for (int added = 0; added < count; ++added) {
            const int number = board.GetInt(kPostSection, "End") + 1;
            const Sjis name = Format("B%07d", number);
            TaggedRecord record{{"FILE", name}, {"MSGI", Format("m%d", number)}, {"DATE", "20240510093000"}};
            for (const auto& [tag, value] : tags) {
                record[tag] = value;
            }
            board.SetInt(kPostSection, "End", number);
            board.Set(kPostSection, PostKey(number), PostEntry{"240001", 0, *record.Build()}.Value());
            Require(AppendToFile(folder / (name + ".NTD"), Sjis::FromBytes(bytes)));
        }
    }));
}

DatabaseInfo AddDatabase(const School& school, const Sjis& name, const std::vector<EntryWithNote>& entries) {
    const Profile directory(DatabaseDirectoryFile(school.KuralimPath()));
    const int group = directory.GetInt("System", "GroupCount") + 1;
    const Sjis shortName = Format("D%04d", group);
    const Path noteFolder = DatabaseFolder(school.NetworkPath(), shortName);
    Require(MakeFolders(noteFolder));
    Bytes store;
    for (const EntryWithNote& entry : entries) {
        const Bytes note = entry.note.Encode();
        TaggedRecord record = entry.tags;
        record["FILE"] = entry.number.NoteName();
        record["TITL"] = NoteHeader(note).Title();
        record["FRMN"] = NoteHeader(note).Author();
        AppendPage(store, *record.Build());
        Require(AppendToFile(noteFolder / (record["FILE"] + ".NTD"), Sjis::FromBytes(note)));
    }
    school.Put(DatabaseFolder(school.KuralimPath(), shortName) / "DB2.PG", store);
    Require(directory.Change([&](IniText& text) {
        text.SetInt("System", "GroupCount", group);
        text.SetSection(DatabaseSection(group), {{"Name", name},
                                                 {"ShortName", shortName},
                                                 {"Kyouka", "理科"},
                                                 {"Gakunen", "３年"},
                                                 {"CreateDate", "20020415"},
                                                 {"SchoolName", "さくら小学校"}});
    }));
    return ReadDatabaseDirectory(school.KuralimPath()).back();
}

}  // namespace kuralim::kit
