#include "desktop/drives.h"

#include <gmock/gmock.h>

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

}  // namespace
}  // namespace kuralim::desktop
