#include <gmock/gmock.h>

#include "base/places.h"
#include "formats/client_files.h"
#include "formats/desk_settings.h"
#include "kit/failing_disk.h"

namespace kuralim {
namespace {

TEST(ClientSettings, AValueThatCannotBeRememberedIsToldOnStandardError) {
    RememberClientSetting("System", "SchoolName", "わたしたちの学校");
    EXPECT_EQ(ClientSettingsFile().Get("System", "SchoolName"), "わたしたちの学校");

    testing::internal::CaptureStderr();
    {
        const kit::FailingDisk disk({.error = EACCES});
        RememberClientSetting("System", "SchoolName", "ほかの学校");
    }
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_THAT(told, testing::HasSubstr((ProgramFolder() / "KRDESKCL.INI").Utf8()));
    EXPECT_THAT(told, testing::HasSubstr("SchoolName"));
    EXPECT_THAT(told, testing::HasSubstr(Status::Error(EACCES).Message()));
    EXPECT_EQ(ClientSettingsFile().Get("System", "SchoolName"), "わたしたちの学校");
}

// On a classroom PC a pupil may not change KRDESKCL.INI, which names the server and the programs that open a note's
// files; the client still finds the school's name and the size it was left at.
TEST(ClientSettings, AnAccountThatMayNotWriteTheFileRemembersForItself) {
    ASSERT_TRUE(ClientSettingsFile().Change([](IniText& ini) {
        ini.Set("Config", "ServerAddress", "server.school.example");
        ini.Set("System", "SchoolName", "");
    }));
    testing::internal::CaptureStderr();
    {
        const kit::FailingDisk disk({.within = ProgramFolder().Utf8(), .error = EACCES});
        RememberClientSetting("System", "SchoolName", "わたしたちの学校");
        RememberClientSetting("Menu", "SizeMode", "2");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ClientSettingsFile().Get("System", "SchoolName"), "");
    DeskSettings remembered = DeskSettings::Read(RememberedClientSettings());
    EXPECT_EQ(remembered.system.schoolName, "わたしたちの学校");
    EXPECT_EQ(remembered.menu.sizeMode, SizeMode::FullScreen);
    EXPECT_EQ(remembered.config.serverAddress, "server.school.example");

    // Once the file may be written again, what it is given is what counts.
    RememberClientSetting("Menu", "SizeMode", "1");
    remembered = DeskSettings::Read(RememberedClientSettings());
    EXPECT_EQ(remembered.menu.sizeMode, SizeMode::Medium);
    EXPECT_EQ(remembered.system.schoolName, "わたしたちの学校");
    EXPECT_EQ(ClientSettingsFile().GetInt("Menu", "SizeMode"), 1);
}

}  // namespace
}  // namespace kuralim
