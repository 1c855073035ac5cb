#include <gmock/gmock.h>

#include <functional>

#include "base/files.h"
#include "base/places.h"
#include "formats/client_files.h"
#include "formats/desk_settings.h"
#include "kit/failing_disk.h"
#include "kit/places.h"

namespace kuralim {
namespace {

TEST(ClientSettings, AValueThatCannotBeRememberedIsToldOnStandardError) {
    RememberClientSetting(kSchoolNameSetting, "わたしたちの学校");
    EXPECT_EQ(ClientSettingsFile().Get("System", "SchoolName"), "わたしたちの学校");

    testing::internal::CaptureStderr();
    {
        const kit::FailingDisk disk({.error = EACCES});
        RememberClientSetting(kSchoolNameSetting, "ほかの学校");
    }
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_THAT(told, testing::HasSubstr((ProgramFolder() / "KRDESKCL.INI").Utf8()));
    EXPECT_THAT(told, testing::HasSubstr("SchoolName"));
    EXPECT_THAT(told, testing::HasSubstr(Status::Error(EACCES).Message()));
    // Where it was kept instead, on a classroom PC, may be what needs mending.
    EXPECT_THAT(told, testing::HasSubstr(RememberedClientSettingsFile().FilePath().Utf8()));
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
        RememberClientSetting(kSchoolNameSetting, "わたしたちの学校");
        RememberClientSetting(kSizeModeSetting, "2");
    }
    // Said on standard error, as the failed write and where the value went instead.
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_THAT(told, testing::HasSubstr((ProgramFolder() / "KRDESKCL.INI").Utf8() + " に [System] SchoolName"));
    EXPECT_THAT(told, testing::HasSubstr(Status::Error(EACCES).Message()));
    EXPECT_THAT(told, testing::HasSubstr(RememberedClientSettingsFile().FilePath().Utf8() + " に残しました"));
    EXPECT_EQ(ClientSettingsFile().Get("System", "SchoolName"), "");
    DeskSettings remembered = DeskSettings::Read(RememberedClientSettings());
    EXPECT_EQ(remembered.system.schoolName, "わたしたちの学校");
    EXPECT_EQ(remembered.menu.sizeMode, SizeMode::FullScreen);
    EXPECT_EQ(remembered.config.serverAddress, "server.school.example");

    // Once the file may be written again, what it is given is what counts.
    RememberClientSetting(kSizeModeSetting, "1");
    remembered = DeskSettings::Read(RememberedClientSettings());
    EXPECT_EQ(remembered.menu.sizeMode, SizeMode::Medium);
    EXPECT_EQ(remembered.system.schoolName, "わたしたちの学校");
    EXPECT_EQ(ClientSettingsFile().GetInt("Menu", "SizeMode"), 1);
}

// An account's own REMEMBER.INI gives back only the school's name and the size: none that the client did not write
// itself, a link or a file of any size among them, leads its login elsewhere or holds up its start.
TEST(ClientSettings, AnAccountsOwnFileGivesBackOnlyWhatTheClientKeptThere) {
    const kit::ScratchFolder folder;
    ASSERT_TRUE(ClientSettingsFile().Change([](IniText& ini) {
        ini.Set("Config", "ServerAddress", "server.school.example");
        ini.Set("Editer", "ObjectLibPath", "/srv/kuralim/everyone");
        ini.Set("System", "SchoolName", "わたしたちの学校");
    }));
    const Path own = RememberedClientSettingsFile().FilePath();
    const Sjis elsewhere =
        "[Config]\r\nServerAddress=elsewhere.example\r\n[Editer]\r\nObjectLibPath=/tmp\r\n"
        "[System]\r\nSchoolName=よその学校\r\n";
    const Path target = folder.Put("target.ini", elsewhere);
    const std::pair<const char*, std::function<Status()>> cases[] = {
        {"other keys", [&] { return ReplaceFile(own, elsewhere); }},
        {"a link", [&] { return MakeLink(own, target); }},
        {"a huge file", [&] { return ReplaceFile(own, elsewhere + Sjis::Repeat(' ', 1 << 20)); }},
    };
    for (const auto& [name, make] : cases) {
        RemoveFile(own).Ignore();
        ASSERT_TRUE(make()) << name;
        const DeskSettings settings = DeskSettings::Read(RememberedClientSettings());
        EXPECT_EQ(settings.config.serverAddress, "server.school.example") << name;
        EXPECT_EQ(settings.editer.objectLibPath, Path("/srv/kuralim/everyone")) << name;
        EXPECT_EQ(settings.system.schoolName,
                  std::string_view(name) == "other keys" ? "よその学校" : "わたしたちの学校")
            << name;

        // The next login keeps the name in a file of its own again.
        {
            const kit::FailingDisk disk({.within = ProgramFolder().Utf8(), .error = EACCES});
            RememberClientSetting(kSchoolNameSetting, "つぎの学校");
        }
        EXPECT_EQ(DeskSettings::Read(RememberedClientSettings()).system.schoolName, "つぎの学校") << name;
        EXPECT_LT(Inspect(own)->size, 4096U) << name;
        EXPECT_FALSE(Inspect(own)->isLink) << name;
    }
    EXPECT_EQ(ReadText(target).ValueOr({}), elsewhere);
}

}  // namespace
}  // namespace kuralim
