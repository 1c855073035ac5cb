#include "server/store/isam/isam.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <random>

#include "base/files.h"
#include "kit/failing_disk.h"
#include "kit/places.h"

namespace kuralim::server {
namespace {

// The records of these tests: a 16-bit number, then a name of eight bytes.
constexpr uint16_t kRecordSize = 10;
constexpr KeyPart kNumber{0, 2, PartType::Int16};
constexpr KeyPart kName{2, 8, PartType::Text};
constexpr int kByNumber = 1;
constexpr int kByName = 2;

key_descriptor MakeKey(std::string name, std::initializer_list<KeyPart> parts) {
    key_descriptor key{.name = std::move(name), .partCount = static_cast<uint16_t>(parts.size())};
    std::ranges::copy(parts, key.parts.begin());
    return key;
}

Bytes Record(int number, std::string_view name = "", size_t size = kRecordSize) {
    Bytes record;
    ByteWriter(record).Le16(static_cast<uint32_t>(number));
    ByteWriter(record).Field(AsBytes(name), size - 2);
    return record;
}

TEST(Keys, OrderLikeTheirFields) {
    const auto bytesOf = [](auto value) { return ToBytes(std::bit_cast<std::array<uint8_t, sizeof value>>(value)); };
    const struct {
        Bytes record;
        key_descriptor key;
        Bytes expected;
    } cases[] = {
        {Record(-1), MakeKey("", {kNumber}), {0x7F, 0xFF}},
        {Record(1), MakeKey("", {{0, 2, PartType::Int16, true}}), {0x7F, 0xFE}},
        {bytesOf(-2), MakeKey("", {{0, 4, PartType::Int32}}), {0x7F, 0xFF, 0xFF, 0xFE}},
        {bytesOf(-1.0), MakeKey("", {{0, 8, PartType::Double}}), {0x40, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {bytesOf(1.0), MakeKey("", {{0, 8, PartType::Double}}), {0xBF, 0xF0, 0, 0, 0, 0, 0, 0}},
        {Record(1, "abc  "), MakeKey("", {kName}), {'a', 'b', 'c'}},
        {Record(1, "abc  "), MakeKey("", {kName, kNumber}), {'a', 'b', 'c', 0, 0, 0, 0, 0, 0x80, 1}},
        {Record(1, "  "), MakeKey("", {kName, kNumber}), {}},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(ToBytes(key_build(each.record, each.key, 0, EmptyTest::On)), each.expected);
    }

    key_descriptor pairs = MakeKey("", {{2, 2, PartType::Text}});
    pairs.partCount = 4;
    pairs.repeated = 1;
    EXPECT_EQ(key_build(Record(1, "aabbaa"), pairs, 1, EmptyTest::On), "bb");
    EXPECT_EQ(key_build(Record(1, "aabbaa"), pairs, 2, EmptyTest::On), "") << "a value counts once";
}

class IsamTest : public testing::Test {
protected:
    void Create(uint16_t flags = 0) {
        int number = 0;
        ASSERT_EQ(isam::create(base, kRecordSize, flags), Code::Ok);
        ASSERT_EQ(isam::add_index(base, MakeKey("number", {kNumber}), number), Code::Ok);
        ASSERT_EQ(isam::add_index(base, MakeKey("name", {kName, kNumber}), number), Code::Ok);
        ASSERT_EQ(set.open(base, OpenMode::Shared), Code::Ok);
    }
    void Insert(std::initializer_list<Bytes> records) {
        for (const Bytes& record : records) {
            ASSERT_EQ(set.insert(record), Code::Ok);
        }
    }
    static Code LockNumber(isam& handle, int number) {
        RETURN_IF_FAILED(handle.select_index(kByNumber));
        return handle.seek(Search::Equal, Record(number), Lock::Yes);
    }
    static std::vector<int> Numbers(isam& handle, Move first = Move::First, Move next = Move::Next) {
        std::vector<int> numbers;
        Bytes record;
        for (Code code = handle.move(first); !failed(code) && !failed(handle.read(record)); code = handle.move(next)) {
            numbers.push_back(LoadLe16(record.data()));
        }
        return numbers;
    }
    void Patch(const Path& file, uint64_t offset, const Bytes& bytes) {
        set.close();
        ASSERT_TRUE(File::Open(file, File::Mode::Update)->WriteAt(offset, bytes));
    }

    kit::ScratchFolder folder;
    const Path base = folder / "SET";
    const FileSet files{base};
    isam set;
};

TEST_F(IsamTest, FileLayouts) {
    Create();
    Insert({Record(1, "a"), Record(2, "b")});
    ASSERT_EQ(LockNumber(set, 1), Code::Ok);
    ASSERT_EQ(set.erase(), Code::Ok);

    const Bytes records = *ReadFile(files.records);
    ASSERT_EQ(records.size(), 4096U);
    EXPECT_EQ(ToBytes(Slice(records, 256, 40)),
              (Bytes{0xDD, 0xDD, 0,    0,    0, 0, 0, 10, 0, 0, 0x10, 0, 0, 0, 4, 0x10, 0, 0, 4, 0x33,
                     0,    0,    0x0F, 0xFF, 0, 0, 0, 2,  0, 0, 0,    1, 0, 0, 0, 3,    0, 0, 0, 10}));
    EXPECT_EQ(ToBytes(Slice(records, 1024, 16)), (Bytes{0, 0, 0xFD, 0xFD, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0}));
    EXPECT_EQ(ToBytes(Slice(records, 1050, 19)),
              (Bytes{0, 0, 0xFA, 0xFA, 0, 0, 4, 0x2A, 0, 0, 0, 10, 0, 0, 0, 10, 2, 0, 'b'}));
    EXPECT_EQ(ToBytes(Slice(records, 4094)), (Bytes{0xFE, 0xFE}));

    const Bytes parameters = *ReadFile(files.par);
    ASSERT_EQ(parameters.size(), 330U + 2 * 90);
    EXPECT_EQ(ToBytes(Slice(parameters, 256, 8)), (Bytes{0xDC, 0xDC, 0, 10, 0, 0, 0, 2}));
    EXPECT_EQ(ToBytes(Slice(parameters, 420 + 18, 16)), (Bytes{0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 8, 0, 0, 0, 2, 2}));

    set.close();
    ASSERT_EQ(isam::rebuild(base), Code::Ok);
    const Bytes compacted = *ReadFile(files.records);
    EXPECT_EQ(compacted.size(), 4096U);
    EXPECT_EQ(LoadBe32(&compacted[272]), 1049U);
    EXPECT_EQ(compacted[1042], 'b');
}

TEST_F(IsamTest, KeysAddedTogetherAreStoredAsWhenAddedOneByOne) {
    const key_descriptor keys[] = {MakeKey("number", {kNumber}), MakeKey("name", {kName, kNumber})};
    const Path together = folder / "ALL";
    for (const Path& each : {base, together}) {
        ASSERT_EQ(isam::create(each, kRecordSize), Code::Ok);
        isam filled;
        ASSERT_EQ(filled.open(each, OpenMode::Shared), Code::Ok);
        for (const Bytes& record : {Record(2, "b"), Record(1, "a"), Record(3, "a")}) {
            ASSERT_EQ(filled.insert(record), Code::Ok);
        }
    }
    int number = 0;
    for (const key_descriptor& key : keys) {
        ASSERT_EQ(isam::add_index(base, key, number), Code::Ok);
    }
    std::vector<int> numbers;
    ASSERT_EQ(isam::add_indexes(together, keys, numbers), Code::Ok);
    EXPECT_EQ(numbers, (std::vector{kByNumber, kByName}));
    const FileSet all(together);
    for (const auto& [one, other] :
         {std::pair{files.par, all.par}, {files.records, all.records}, {files.index, all.index}}) {
        EXPECT_EQ(*ReadFile(one), *ReadFile(other)) << other;
    }
    ASSERT_EQ(set.open(together, OpenMode::Shared), Code::Ok);
    ASSERT_EQ(set.select_index(kByName), Code::Ok);
    EXPECT_EQ(Numbers(set), (std::vector{1, 3, 2}));
}

TEST_F(IsamTest, RangesSelectABox) {
    Create();
    Insert({Record(9, "ab"), Record(3, "abc"), Record(1, "abd"), Record(4, "abd"), Record(5, "b"), Record(2)});
    EXPECT_EQ(set.move(Move::Next), Code::NoCurrentRecord);
    EXPECT_EQ(Numbers(set, Move::Last, Move::Previous), (std::vector{9, 3, 1, 4, 5, 2})) << "physical order";

    ASSERT_EQ(set.select_index(kByName), Code::Ok);
    ASSERT_EQ(set.set_range_start(Record(2, "ab")), Code::Ok);
    ASSERT_EQ(set.set_range_end(Record(5, "ab")), Code::Ok);
    EXPECT_EQ(Numbers(set), (std::vector{3, 4}));
    EXPECT_EQ(Numbers(set, Move::Last, Move::Previous), (std::vector{4, 3}));
    ASSERT_EQ(set.select_index(kByNumber), Code::Ok);
    EXPECT_EQ(Numbers(set), (std::vector{1, 2, 3, 4, 5, 9}));
}

TEST_F(IsamTest, TwoOpenersSeeEachOthersChangesAndLocks) {
    Create();
    Insert({Record(1), Record(2)});
    isam other;
    ASSERT_EQ(other.open(base, OpenMode::Shared), Code::Ok);
    ASSERT_EQ(other.select_index(kByNumber), Code::Ok);
    ASSERT_EQ(other.move(Move::First), Code::Ok);
    EXPECT_EQ(other.erase(), Code::RecordNotLocked);
    EXPECT_EQ(isam::check(base), Code::RecordFileInUse);

    ASSERT_EQ(LockNumber(set, 2), Code::Ok);
    EXPECT_EQ(other.move(Move::Next, Lock::Yes), Code::RecordLocked);
    ASSERT_EQ(set.update(Record(7)), Code::Ok);
    ASSERT_EQ(other.move(Move::Next, Lock::Yes), Code::Ok) << "goes on from the record it still had";
    EXPECT_EQ(Numbers(other), (std::vector{1, 7}));
}

TEST_F(IsamTest, AFailedChangeLeavesNoTrace) {
    Create();
    Insert({Record(1, "a"), Record(2, "b")});
    EXPECT_EQ(set.insert(Record(1, "c")), Code::EntryExists);
    ASSERT_EQ(LockNumber(set, 2), Code::Ok);
    EXPECT_EQ(set.update(Record(1, "d")), Code::EntryExists);
    {
        const kit::FailingDisk disk({.after = 1, .onlyOnce = true, .within = ".IDX"});
        EXPECT_EQ(set.insert(Record(3, "e")), Code::NodeWriteFailed);
    }
    EXPECT_EQ(Numbers(set), (std::vector{1, 2}));
    set.close();
    EXPECT_EQ(isam::check(base), Code::Ok);
}

TEST_F(IsamTest, AKeyThatCannotBeBuiltIsDroppedAndItsSlotUsedAgain) {
    Create();
    Insert({Record(1, "a"), Record(2, "a")});
    set.close();
    int number = 0;
    EXPECT_EQ(isam::add_index(base, MakeKey("name", {kName}), number), Code::BadKeyName);
    EXPECT_EQ(isam::add_index(base, MakeKey("wide", {{4, 8, PartType::Raw}}), number), Code::BadPart);
    key_descriptor key = MakeKey("alone", {kName});
    EXPECT_EQ(isam::add_index(base, key, number), Code::EntryExists);
    key.duplicates = 1;
    ASSERT_EQ(isam::add_index(base, key, number), Code::Ok);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(isam::check(base), Code::Ok);
}

TEST_F(IsamTest, CheckFindsAndRebuildMends) {
    Create();
    Insert({Record(1, "a"), Record(2, "b"), Record(3, "c"), Record(4, "d")});
    const auto expectMended = [&](Code finding, const std::vector<int>& left) {
        EXPECT_EQ(isam::check(base), finding);
        ASSERT_EQ(isam::rebuild(base), Code::Ok);
        EXPECT_EQ(isam::check(base), Code::Ok);
        ASSERT_EQ(set.open(base, OpenMode::Shared), Code::Ok);
        EXPECT_EQ(Numbers(set), left);
    };
    Patch(files.records, 1066, Record(1, "twin"));
    expectMended(Code::KeyMissing, {1, 3, 4});

    Patch(files.records, 1036, {0, 0, 0, 0});  // Reserved, but never written.
    expectMended(Code::StrayEntry, {3, 4});

    Patch(files.records, 1026, {0xFD, 0xFD});  // Freed, but still in the indexes.
    Patch(files.records, 284, {0, 0, 0, 1});
    expectMended(Code::StrayEntry, {4});
}

TEST_F(IsamTest, RecordsOfVaryingLengthAgreeWithAMap) {
    Create(1);
    std::mt19937 random(11);
    std::map<int, Bytes> model;
    for (int step = 1; step <= 6000; ++step) {
        const auto number = static_cast<int>(random() % 800);
        const Bytes record = Record(number, std::to_string(random() % 50), kRecordSize + random() % 300);
        if (!model.contains(number)) {
            ASSERT_EQ(set.insert(record), Code::Ok);
            model[number] = record;
            continue;
        }
        Bytes stored;
        ASSERT_EQ(LockNumber(set, number), Code::Ok);
        ASSERT_EQ(set.read(stored), Code::Ok);
        ASSERT_EQ(stored, model[number]);
        if (random() % 2 == 0) {
            ASSERT_EQ(set.update(model[number] = record), Code::Ok);
        } else {
            ASSERT_EQ(set.erase(), Code::Ok);
            model.erase(number);
        }
        if (step % 500 == 0) {
            set.close();
            ASSERT_EQ(isam::check(base), Code::Ok);
            ASSERT_EQ(step % 1000 == 0 ? isam::rebuild(base) : Code::Ok, Code::Ok);
            ASSERT_EQ(set.open(base, OpenMode::Shared), Code::Ok);
        }
    }
    EXPECT_EQ(Numbers(set).size(), model.size());
    EXPECT_EQ(set.insert(Bytes(kRecordSize - 1)), Code::RecordTooShort);
}

}  // namespace
}  // namespace kuralim::server
