#include <gmock/gmock.h>

#include "base/places.h"
#include "formats/client_files.h"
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

}  // namespace
}  // namespace kuralim
