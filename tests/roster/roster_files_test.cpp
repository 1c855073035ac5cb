#include "roster/core/files/roster_files.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "base/files.h"
#include "base/profile.h"
#include "kit/failing_disk.h"
#include "kit/places.h"

namespace kuralim::roster {
namespace {

constexpr char kRoster[] =
    "; 名簿\r\n[Member]\r\nU250001=\"やまだ　たろう\",0,,2510101\r\nU250002=\"あおき　さくら\",0,,2510102\r\n";

std::optional<ino_t> IdentityOf(const Path& file) {
    struct stat about {};
    return ::stat(file.Native().c_str(), &about) == 0 ? std::optional(about.st_ino) : std::nullopt;
}

TEST(WorkingFile, WritesOnlyAChangeAndNeverOverAnotherProgramsWrite) {
    const kit::ScratchFolder folder;
    const Path path = folder.Put("MEIBO.INI", kRoster);
    // Read by the profile before, as the roster manager's screens do.
    ASSERT_EQ(Profile(path).Read()->Keys("Member").size(), 2U);

    MemberFile roster("Member");
    ASSERT_TRUE(roster.Load(path));
    EXPECT_TRUE(roster.Rename("U250001", "やまだ　じろう"));
    EXPECT_EQ(roster.Find("U250001")->name, "やまだ　じろう");
    ASSERT_TRUE(roster.Save());
    EXPECT_EQ(
        ReadText(path).ValueOr({}),
        "; 名簿\r\n[Member]\r\nU250001=\"やまだ　じろう\",0,,2510101\r\nU250002=\"あおき　さくら\",0,,2510102\r\n");

    // A change and its undoing, and a change of nothing, leave the file as it lies.
    const std::optional<ino_t> saved = IdentityOf(path);
    EXPECT_TRUE(roster.Rename("U250002", "あおき　もも"));
    EXPECT_TRUE(roster.Rename("U250002", "あおき　さくら"));
    EXPECT_TRUE(roster.Rename("U250001", "やまだ　じろう"));
    ASSERT_TRUE(roster.Save());
    EXPECT_EQ(IdentityOf(path), saved);

    // A second change after a save is written on top of the first.
    roster.Remove("U250002");
    ASSERT_TRUE(roster.Save());
    EXPECT_EQ(ReadText(path).ValueOr({}), "; 名簿\r\n[Member]\r\nU250001=\"やまだ　じろう\",0,,2510101\r\n");

    // Another PC's roster manager writes between this one's load and save.
    ASSERT_TRUE(roster.Load(path));
    roster.Put({.key = "U250003", .name = "かとう　けん", .rosterNumber = 2510103});
    ASSERT_TRUE(ReplaceFile(path, Sjis(kRoster)));
    EXPECT_EQ(roster.Save().Code(), EBUSY);
    EXPECT_EQ(roster.Save().Code(), EBUSY);
    EXPECT_EQ(ReadText(path).ValueOr({}), kRoster);
    EXPECT_TRUE(roster.Find("U250003"));
    EXPECT_FALSE(roster.Find("U250002"));
}

TEST(WorkingFile, AFailedWriteLeavesTheFileAndReadsItAsItIs) {
    const kit::ScratchFolder folder;
    const Path path = folder.Put("MEIBO.INI", kRoster);
    MemberFile roster("Member");
    ASSERT_TRUE(roster.Load(path));
    roster.Remove("U250001");
    {
        const kit::FailingDisk full;
        EXPECT_FALSE(roster.Save());
    }
    EXPECT_EQ(ReadText(path).ValueOr({}), kRoster);
    EXPECT_EQ(roster.Members().size(), 2U);
    roster.Remove("U250001");
    ASSERT_TRUE(roster.Save());
    EXPECT_EQ(ReadText(path).ValueOr({}), "; 名簿\r\n[Member]\r\nU250002=\"あおき　さくら\",0,,2510102\r\n");
}

TEST(WorkingFile, AMissingFileIsEmptyAndMadeOnlyByAChange) {
    const kit::ScratchFolder folder;
    const Path path = folder / "MEIBO.25";
    EXPECT_TRUE(MemberFile("Member").Members().empty());
    MemberFile roster("Member");
    ASSERT_TRUE(roster.Load(path));
    EXPECT_TRUE(roster.Members().empty());
    ASSERT_TRUE(roster.Save());
    EXPECT_FALSE(Exists(path));
    roster.Put({.key = "U250001", .name = "やまだ　たろう", .rosterNumber = 2510101});
    ASSERT_TRUE(roster.Save());
    EXPECT_EQ(ReadText(path).ValueOr({}), "[Member]\r\nU250001=\"やまだ　たろう\",0,,2510101\r\n");
}

}  // namespace
}  // namespace kuralim::roster
