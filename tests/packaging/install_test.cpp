#include <gmock/gmock.h>

#include "base/files.h"
#include "base/process.h"
#include "base/profile.h"
#include "base/socket.h"
#include "kit/places.h"
#include "kit/protocol_client.h"
#include "kit/reserved_port.h"
#include "kit/waiting.h"

namespace kuralim {
namespace {

TEST(Installation, GivesASchoolWhoseTeacherLogsInAndNeverOverwritesIt) {
    const kit::ScratchFolder folder;
    const auto run = [&](const Path& program, const std::vector<std::string>& arguments) {
        ASSERT_EQ(Process::Start(program, arguments, {.output = folder / "output"})->Wait(), 0)
            << AsChars(*ReadFile(folder / "output"));
    };
    const Path school = folder / "school";
    const Profile system(school / "programs/NOTESYS.INI");
    const kit::ReservedPort port;
    run("cmake", {"--install", kit::BuildFolder().Native(), "--prefix", (folder / "usr").Native()});
    run(folder / "usr/bin/kuralim-setup", {"server", school.Native()});
    ASSERT_TRUE(system.SetInt("Config", "Port", port.Number()));
    run(folder / "usr/bin/kuralim-setup", {"server", school.Native()});
    ASSERT_EQ(system.GetInt("Config", "Port"), port.Number());

    Result<Process> server =
        Process::Start(folder / "usr/bin/kuralim", {"KRHOSTD"},
                       {.environment = {{"KURALIM_HOME", (school / "programs").Native()}}, .killOnDestruction = true});
    ASSERT_TRUE(kit::WaitUntil([&] { return Socket::Connect("127.0.0.1", port.Number()).Ok(); }));
    kit::ProtocolClient teacher(port.Number());
    EXPECT_TRUE(teacher.Login(90901).StartsWith("030"));
    EXPECT_THAT(teacher.AskRecords("203 BBS-LIST"), testing::SizeIs(2));
}

}  // namespace
}  // namespace kuralim
