#include "desktop/drives.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "base/files.h"
#include "kit/places.h"

namespace kuralim::desktop {
namespace {

TEST(Drives, TellsReadyFromEmptyAndWriteProtected) {
    const kit::TestPc pc;
    ASSERT_TRUE(MakeFolders(pc.home / "drives/A"));
    ASSERT_TRUE(MakeFolders(pc.home / "drives/b"));
    ASSERT_TRUE(SetReadOnly(pc.home / "drives/b", true));
    ASSERT_TRUE(MakeLink(pc.home / "drives/E", pc.home / "unplugged"));

    EXPECT_THAT(ListDrives(), testing::ElementsAre('A', 'B', 'E'));
    EXPECT_EQ(StateOfDrive('a'), DriveState::Ready);
    EXPECT_EQ(StateOfDrive('B'), DriveState::WriteProtected);
    EXPECT_EQ(StateOfDrive('E'), DriveState::NotReady);
    EXPECT_EQ(StateOfDrive('.'), DriveState::NotReady);
}

TEST(Drives, UnmappingRemovesOnlyTheLink) {
    const kit::TestPc pc;
    const Path file = pc.home.Put("MyFolder/絵.BMP", "x");
    ASSERT_TRUE(MapDrive('m', pc.home / "earlier"));
    ASSERT_TRUE(MapDrive('m', pc.home / "MyFolder"));
    EXPECT_TRUE(IsFile(DriveRoot('m') / "絵.bmp"));

    UnmapDrive('M');
    EXPECT_FALSE(IsDriveReady('M'));
    EXPECT_TRUE(IsFile(file));
}

// Another user who may write TEMP has made the folder of the mapped drives first, with a drive of his own in it: it
// stands for no drive of this user's, whose drives are mapped in a folder of his own instead.
TEST(Drives, AFolderOfMappedDrivesThatAnotherUserMadeMapsNothing) {
    const kit::TestPc pc;
    const Path place = pc.temp / "drives";
    ASSERT_TRUE(::mkdir(place.Native().c_str(), 0700) == 0 && ::mkdir((place / "A").Native().c_str(), 0755) == 0);
    if (!kit::GiveToAnotherUser(place)) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    EXPECT_EQ(StateOfDrive('A'), DriveState::NotReady);
    EXPECT_THAT(ListDrives(), testing::IsEmpty());

    const Path file = pc.home.Put("MyFolder/絵.BMP", "x");
    ASSERT_TRUE(MapDrive('A', pc.home / "MyFolder"));
    EXPECT_TRUE(IsFile(DriveRoot('A') / "絵.bmp"));
    EXPECT_THAT(ListDrives(), testing::ElementsAre('A'));
    EXPECT_THAT(ListFolder(place / "A").ValueOr({}), testing::IsEmpty());
    UnmapDrive('A');
    EXPECT_EQ(StateOfDrive('A'), DriveState::NotReady);
    EXPECT_TRUE(IsFile(file));
}

}  // namespace
}  // namespace kuralim::desktop
