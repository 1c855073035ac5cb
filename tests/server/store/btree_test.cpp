#include "server/store/isam/btree.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "base/files.h"
#include "kit/places.h"

namespace kuralim::server {
namespace {

class BtreeTest : public testing::Test {
protected:
    void Start(bool duplicates) {
        ASSERT_EQ(btree::create(path), Code::Ok);
        ASSERT_EQ(tree.open(path, OpenMode::Exclusive), Code::Ok);
        ASSERT_EQ(tree.add_tree(duplicates), Code::Ok);
    }

    kit::ScratchFolder folder;
    const Path path = folder / "T.IDX";
    btree tree;
};

TEST_F(BtreeTest, FileLayout) {
    Start(true);
    ASSERT_EQ(tree.insert("ab", 0x410), Code::Ok);
    const Bytes file = *ReadFile(path);
    ASSERT_EQ(file.size(), 8192U);
    EXPECT_EQ(ToBytes(Slice(file, 256, 26)), (Bytes{0xBB, 0xBB, 0, 0,    0x10, 0, 0, 0,    0, 0, 0, 0, 0x17,
                                                    0xFF, 0,    0, 0x1F, 0xFF, 0, 0, 0x10, 0, 0, 1, 0, 1}));
    EXPECT_EQ(ToBytes(Slice(file, 4096, 30)),
              (Bytes{0,    0,    0x10, 0,    0,  18,  0,   0, 0, 0, 0,    0,   // the node's header
                     0x10, 4,    0,    0,    12, 'a', 'b', 0, 0, 4, 0x10, 12,  // the entry
                     0xFF, 0xFF, 0xFF, 0x7F, 6,  6}));                         // the sentinel
    EXPECT_EQ(ToBytes(Slice(file, 8190)), (Bytes{0xFE, 0xFE}));
}

TEST_F(BtreeTest, EverySearchAmongDuplicates) {
    Start(true);
    for (const auto& [key, address] : {std::pair{"a", 10U}, {"b", 30U}, {"b", 20U}, {"b", 40U}, {"c", 50U}}) {
        ASSERT_EQ(tree.insert(key, address), Code::Ok);
    }
    const std::pair<Search, uint32_t> cases[] = {
        {Search::First, 10},      {Search::Last, 50},       {Search::AtLeast, 20},     {Search::Above, 50},
        {Search::Equal, 20},      {Search::AtMost, 40},     {Search::Below, 10},       {Search::AtLeastEntry, 30},
        {Search::AboveEntry, 40}, {Search::EqualEntry, 30}, {Search::AtMostEntry, 30}, {Search::BelowEntry, 20},
    };
    for (const auto& [how, address] : cases) {
        ASSERT_EQ(tree.search(how, "b", 30), Code::Ok);
        EXPECT_EQ(tree.found_address(), address) << static_cast<int>(how);
    }
    ASSERT_EQ(tree.erase("b", 20), Code::Ok);
    ASSERT_EQ(tree.search(Search::Next), Code::Ok);
    EXPECT_EQ(tree.found_address(), 30U) << "goes on from the deleted entry";
    EXPECT_EQ(tree.search(Search::Equal, "bb"), Code::EntryNotFound);
    EXPECT_EQ(tree.search(Search::Next), Code::NoCursor);
}

TEST_F(BtreeTest, Refusals) {
    Start(false);
    EXPECT_EQ(tree.search(Search::Last), Code::EntryNotFound);
    EXPECT_EQ(tree.insert(std::string(128, 'k'), 1), Code::Ok);
    EXPECT_EQ(tree.insert(std::string(128, 'k'), 2), Code::EntryExists);
    EXPECT_EQ(tree.insert(std::string(129, 'k'), 1), Code::BadKeyLength);
    EXPECT_EQ(tree.insert("k", 0), Code::BadEntryAddress);
    EXPECT_EQ(tree.add_tree(false), Code::TreeExists);
    EXPECT_EQ(btree().open(path, OpenMode::Shared), Code::IndexInUse);
    ASSERT_EQ(tree.drop_tree(), Code::Ok);
    EXPECT_EQ(tree.insert("k", 1), Code::TreeUndefined);
    EXPECT_EQ(btree::remove(folder.Put("OTHER", Bytes(4096))), Code::NotAnIndex);
}

// Long keys of very different lengths make a deep tree, in which even a deletion can split a node.
TEST_F(BtreeTest, AgreesWithASetWhileGrowingAndShrinkingToNothing) {
    Start(false);
    std::mt19937 random(7);
    std::set<std::string> model;
    const auto expectSame = [&] {
        ASSERT_EQ(tree.open(path, OpenMode::Exclusive), Code::Ok);
        std::vector<std::string> backwards;
        for (Code code = tree.search(Search::Last); !failed(code); code = tree.search(Search::Previous)) {
            backwards.emplace_back(tree.found_key());
        }
        ASSERT_TRUE(std::equal(backwards.begin(), backwards.end(), model.rbegin(), model.rend()));
    };
    const auto churn = [&](int steps, unsigned insertsInTen) {
        for (int step = 1; step <= steps; ++step) {
            const std::string key = std::to_string(random()) + std::string(random() % 4 == 0 ? 0 : 118, '\xE0');
            if (random() % 10 < insertsInTen) {
                ASSERT_EQ(tree.insert(key, 1), model.insert(key).second ? Code::Ok : Code::EntryExists);
            } else if (!model.empty()) {
                const auto victim = model.lower_bound(std::min(key, *model.rbegin()));
                ASSERT_EQ(tree.erase(*victim, 1), Code::Ok);
                model.erase(victim);
            }
            if (step % 2500 == 0) {
                ASSERT_NO_FATAL_FAILURE(expectSame());
            }
        }
    };
    churn(30000, 8);
    churn(10000, 5);
    churn(25000, 0);
    ASSERT_TRUE(model.empty());
    const uint64_t size = Inspect(path)->size;
    churn(5000, 10);
    EXPECT_EQ(Inspect(path)->size, size) << "freed nodes are used again";
}

}  // namespace
}  // namespace kuralim::server
