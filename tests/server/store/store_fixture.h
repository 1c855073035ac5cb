#pragma once

#include <gmock/gmock.h>

#include "base/files.h"
#include "formats/note/header.h"
#include "formats/roster_file.h"
#include "kit/school.h"
#include "server/store/db_registry.h"

namespace kuralim::server {

/// A school with one new database, in this process and with a clock that the test moves.
class StoreFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server.config.load(school.Programs()));
        ASSERT_FALSE(server.roster.roster_load(school.Programs() / kRosterFileName, server.debugLog));
        server.eventLog.open(school.LogDir(), "ALL:1");
        server.debugLog.set_prefix("debug");
        server.debugLog.open(logs.Root(), "24:1");
        ASSERT_FALSE(registry.db_groups_load());
        ASSERT_NE(registry.create({{"NAME", "虫"}}, 1), nullptr);
    }

    db2& db() { return *registry.find(1); }
    Path StoreFile(const Sjis& extension) const { return school.KuralimPath() / "DB/D0001/DB2" + extension; }
    Profile Directory() const { return Profile(DatabaseDirectoryFile(school.KuralimPath())); }

    /// Stores an entry with a note of its title: a parent, or a child of `major`.
    StoreResult TryAdd(TaggedRecord& tags, int major = 0, int minor = db2::kNextNumber) {
        for (const auto& [tag, value] : TaggedRecord{{"TITL", "題"}, {"DATE", date_stamp(clock)}}) {
            if (!tags.HasTag(tag)) {
                tags[tag] = value;
            }
        }
        NoteHeader header;
        header.Set(NoteField::Title, tags.Get("TITL"));
        FileReplacement note(db().note_folder() / "NEW.NTD");
        note.Write(header.View()).Ignore();
        return db().add_record(tags, major, minor, &note);
    }
    EntryNumber Add(TaggedRecord tags = {}, int major = 0, int minor = db2::kNextNumber) {
        EXPECT_EQ(TryAdd(tags, major, minor), StoreResult::Stored);
        return number_of(tags);
    }
    /// Empty when there is no such entry.
    TaggedRecord Find(EntryNumber number) {
        TaggedRecord tags;
        return db().find_record(number, tags) == EntryResult::Done ? tags : TaggedRecord();
    }

    /// Stops, lets `meanwhile` at the files, and starts again.
    void Restart(const std::function<void()>& meanwhile = [] {}) {
        registry.db_free_caches();
        meanwhile();
        ASSERT_FALSE(registry.db_groups_load());
        ASSERT_NE(registry.find(1), nullptr);
    }
    /// What printing and publishing rely on.
    void ExpectTotalsMatchPageStore() {
        ASSERT_TRUE(db().write_totals());
        const DatabaseInfo info = ReadDatabaseDirectory(school.KuralimPath()).front();
        EXPECT_EQ(ReadPageStore(db().data_folder())->size(), static_cast<size_t>(info.parents + info.children));
    }

    kit::School school;
    kit::ScratchFolder logs;
    ManualClock clock{{2026, 5, 20, 10, 0, 0}};
    Server server{clock};
    db_registry registry{server};
};

}  // namespace kuralim::server
