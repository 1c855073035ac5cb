#include "server/store/disk_pages/page_store.h"

#include <gmock/gmock.h>

#include <map>
#include <random>

#include "base/files.h"
#include "base/format.h"
#include "formats/database_files.h"
#include "kit/places.h"

namespace kuralim::server {
namespace {

class PageStoreTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.open(path, true)); }

    page_store::Id Insert(size_t size) { return store.insert(Bytes(size, 'x')); }
    void Patch(uint64_t offset, const Bytes& bytes) {
        ASSERT_TRUE(File::Open(path, File::Mode::Update)->WriteAt(offset, bytes));
    }

    kit::ScratchFolder folder;
    const Path path = folder / "DB2.PG";
    Sjis fatal;
    page_store store{[this](const Sjis& message) { fatal = message; }};
};

TEST_F(PageStoreTest, FileLayoutAndPageChoice) {
    EXPECT_EQ(*ReadFile(path), Bytes(4096, 0xFF));
    EXPECT_EQ(store.insert(AsBytes("abc")), 0);
    const Bytes file = *ReadFile(path);
    EXPECT_EQ(ToBytes(Slice(file, 0, 10)), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFB, 0x0E, 0, 1, 0xFF, 0xFF}));
    EXPECT_EQ(ToBytes(Slice(file, 4096, 6)), (Bytes{5, 1, 0, 1, 0, 0}));
    EXPECT_EQ(ToBytes(Slice(file, 4096 + 256, 5)), (Bytes{3, 0, 'a', 'b', 'c'}));

    EXPECT_EQ(Insert(3233), 1);
    EXPECT_EQ(Insert(100), 256) << "600 free bytes are less than the record and the reserve";
    EXPECT_EQ(store.update(0, Bytes(603)), 0);
    EXPECT_EQ(store.update(0, Bytes(604)), page_store::kDoesNotFit);
    EXPECT_EQ(Insert(3327), page_store::kNoSpace);
    EXPECT_EQ(store.remove(2), page_store::kBadId);
    EXPECT_EQ(store.remove(512), page_store::kNoPage);
}

TEST_F(PageStoreTest, GoesOnInASecondDirectoryWhichTheReaderFollows) {
    const Sjis filler = Sjis::Repeat('x', 999);
    for (int page = 0; page <= 1023; ++page) {
        const TaggedRecord record{{"FILE", Format("C%04d000", 1024 - page)}, {"PAD1", filler}, {"PAD2", filler}};
        ASSERT_EQ(store.insert(record.Build()->View()), page << 8);
    }
    EXPECT_EQ(Inspect(path)->size, 1026U * 4096);
    Patch(4096 + 256, {0xFF, 0xFF});  // A torn page costs the reader only what is on it.
    const std::vector<DatabaseEntry> entries = *ReadDatabaseEntries(folder.Root());
    ASSERT_EQ(entries.size(), 1023U);
    EXPECT_EQ(entries.front().number, (EntryNumber{1, 0}));
}

TEST_F(PageStoreTest, AgreesWithAMapAcrossCleanAndUncleanEnds) {
    std::mt19937 random(3);
    std::map<page_store::Id, Sjis> model;
    for (int step = 1; step <= 8000; ++step) {
        const Sjis text = Sjis::Repeat(static_cast<char>('a' + step % 26), random() % (step % 3 == 0 ? 20 : 1024));
        const auto known = model.lower_bound(static_cast<page_store::Id>(random() % 40000));
        if (known == model.end() || random() % 2 == 0) {
            ASSERT_TRUE(model.emplace(store.insert(text.View()), text).second);
        } else if (random() % 2 == 0) {
            ASSERT_EQ(store.remove(known->first), 0);
            model.erase(known);
        } else if (store.update(known->first, text.View()) != page_store::kDoesNotFit) {
            known->second = text;
        }
        if (step % 1000 == 0) {
            const bool clean = step % 2000 == 0;
            clean ? store.close_and_unmark() : store.close();
            ASSERT_TRUE(store.open(path, true));
            ASSERT_EQ(store.found_marker(), !clean);
            ASSERT_EQ(store.record_count(), model.size());
            for (const auto& [id, expected] : model) {
                ASSERT_EQ(store.read(id), expected);
            }
        }
    }
}

TEST_F(PageStoreTest, ADirectoryThatContradictsTheFileIsFatalAndMendedByTheNextOpen) {
    Insert(10);
    store.close_and_unmark();
    Patch(4, {0xFF, 0xFF});
    ASSERT_TRUE(store.open(path, true));
    EXPECT_EQ(Insert(10), page_store::kNoSpace);
    EXPECT_THAT(fatal.Utf8(), testing::HasSubstr("エラー１が発生しました。(2!=1)"));
    ASSERT_TRUE(store.open(path, true));
    EXPECT_EQ(Insert(10), 1);
}

}  // namespace
}  // namespace kuralim::server
