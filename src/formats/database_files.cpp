#include "formats/database_files.h"

#include <algorithm>

#include "base/files.h"
#include "base/format.h"
#include "base/profile.h"
#include "formats/disk_pages.h"

namespace kuralim {
namespace {

using namespace disk_pages;

DatabaseInfo ReadGroup(const IniText& directory, int group) {
    const Sjis section = DatabaseSection(group);
    const Sjis shortName = directory.Get(section, "ShortName");
    return {.group = group,
            .name = directory.Get(section, "Name"),
            .kanaName = directory.Get(section, "KanaName"),
            .shortName = IsPlainName(shortName) ? shortName : Sjis(),
            .subject = directory.Get(section, "Kyouka"),
            .grade = directory.Get(section, "Gakunen"),
            .schoolName = directory.Get(section, "SchoolName"),
            .schoolTel = directory.Get(section, "SchoolTel"),
            .createDate = directory.Get(section, "CreateDate", "19990401"),
            .update = directory.Get(section, "Update"),
            .parents = directory.GetInt(section, "Total_Oya"),
            .children = directory.GetInt(section, "Total_Ko"),
            .markedDeleted = directory.GetInt(section, "Delete") != 0,
            .opensOnMap = directory.GetInt(section, "MapMode") == 1};
}

void CollectRecords(ByteView page, std::vector<TaggedRecord>& records) {
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        const auto text = RecordIn(page, slot);
        TaggedRecord record;
        TaggedRecord::Fault fault;
        if (text && record.Parse(Sjis::FromBytes(*text), &fault) > 0 && fault.kind == TaggedRecord::Fault::Kind::None) {
            records.push_back(std::move(record));
        }
    }
}

}  // namespace

Sjis EntryNumber::NoteName() const {
    return Format("C%04d%03d", major, minor);
}

std::optional<EntryNumber> EntryNumber::FromNoteName(const Sjis& name) {
    if (name.size() != 8 || !name.StartsWithNoCase("C") || !name.Mid(1).IsDigits()) {
        return std::nullopt;
    }
    const EntryNumber number{name.Mid(1, 4).ToInt(), name.Mid(5).ToInt()};
    return number.major > 0 ? std::optional(number) : std::nullopt;
}

Path DatabaseDirectoryFile(const Path& dataRoot) {
    return dataRoot / "DB" / "DATABASE.INI";
}

Sjis DatabaseSection(int group) {
    return Format("Group %d", group);
}

Path DatabaseFolder(const Path& root, const Sjis& shortName) {
    return root / "DB" / shortName;
}

std::vector<DatabaseInfo> ReadDatabaseDirectory(const Path& dataRoot) {
    const auto directory = Profile(DatabaseDirectoryFile(dataRoot)).Read();
    const int count = std::min(directory->GetInt("System", "GroupCount"), kMaxDatabaseGroups);
    std::vector<DatabaseInfo> groups;
    for (int group = 1; group <= count; ++group) {
        groups.push_back(ReadGroup(*directory, group));
    }
    return groups;
}

Result<std::vector<TaggedRecord>> ReadPageStore(const Path& folder) {
    const auto file = ReadFile(folder / "DB2.PG", kMaxDirectories * kPagesPerDirectory * kPageSize);
    if (!file) {
        return file.Error();
    }
    // The slot tables are believed, not the directories: a directory entry is written after its page.
    std::vector<TaggedRecord> records;
    for (std::size_t page = 0; page < file->size() / kPageSize; ++page) {
        if (page % kPagesPerDirectory != 0) {
            CollectRecords(Slice(*file, page * kPageSize, kPageSize), records);
        }
    }
    return records;
}

Result<std::vector<DatabaseEntry>> ReadDatabaseEntries(const Path& folder) {
    auto records = ReadPageStore(folder);
    if (!records) {
        return records.Error();
    }
    // An entry that is just being rewritten is there twice; either text will do.
    std::map<EntryNumber, TaggedRecord> byNumber;
    for (TaggedRecord& record : *records) {
        if (const auto number = EntryNumber::FromNoteName(record.Get("FILE"))) {
            byNumber.try_emplace(*number, std::move(record));
        }
    }
    std::vector<DatabaseEntry> entries;
    entries.reserve(byNumber.size());
    for (auto& [number, tags] : byNumber) {
        entries.push_back({number, std::move(tags)});
    }
    return entries;
}

}  // namespace kuralim
