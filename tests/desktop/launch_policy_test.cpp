#include "desktop/launch_policy.h"

#include <gtest/gtest.h>

#include "kit/places.h"

namespace kuralim::desktop {
namespace {

TEST(LaunchPolicy, FollowsTheSettings) {
    const kit::ScratchFolder folder;
    const DeskSettingsSource allowingFile(Profile(folder.Put("A.INI",
                                                             "[Viewer]\r\nExecuteList=html,jpeg\r\nObjectNum=3\r\n"
                                                             "ObjectExt1=PDF\r\nObjectExt2=doc\r\nObject2=word\r\n"
                                                             "ObjectExt3=PDF\r\nObject3=reader -q\r\n")));
    const LaunchPolicy allowing(allowingFile);
    EXPECT_TRUE(allowing.Allows("HTM") && allowing.Allows("jpg"));
    EXPECT_FALSE(allowing.Allows("TXT") || allowing.Allows(""));
    EXPECT_EQ(allowing.ProgramFor("PDF"), "reader -q");
    EXPECT_EQ(allowing.ProgramFor("DOC"), "");

    const DeskSettingsSource denyingFile(
        Profile(folder.Put("B.INI", "[Viewer]\r\nExecuteALL=on\r\nInhibitList=XLS JPG\r\n")));
    const LaunchPolicy denying(denyingFile);
    EXPECT_TRUE(denying.Allows("TXT"));
    EXPECT_FALSE(denying.Allows("xls") || denying.Allows("JPEG"));
    // The lists count as they are when a file is opened.
    ASSERT_TRUE(denyingFile.File().Set("Viewer", "InhibitList", "TXT"));
    EXPECT_FALSE(denying.Allows("TXT"));
    EXPECT_TRUE(denying.Allows("XLS"));
}

}  // namespace
}  // namespace kuralim::desktop
