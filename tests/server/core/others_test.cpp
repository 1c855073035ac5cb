#include <gmock/gmock.h>

#include <map>

#include "base/format.h"
#include "base/socket.h"
#include "formats/server_reply.h"
#include "kit/school.h"
#include "kit/waiting.h"
#include "server/core/repeats.h"

namespace kuralim::server {
namespace {

using namespace testing;
using kit::ProtocolClient;

constexpr char kOtherPc[] = "127.0.0.2";

/// Every command for others, as its row says, with an argument it would act on where it takes one.
std::vector<Sjis> ForOthersCommands() {
    const std::map<CommandCode, Sjis> arguments = {{CommandCode::MonUsers, "301"}, {CommandCode::KillUser, "3 1 2"}};
    std::vector<Sjis> commands;
    for (const CommandInfo& row : AllCommands()) {
        if (row.caller == Caller::ServerPcOrCheckedTeacher) {
            const auto argument = arguments.find(row.code);
            commands.push_back(argument == arguments.end() ? CommandLine(row.code).Text()
                                                           : CommandLine(row.code, argument->second).Text());
        }
    }
    return commands;
}

Sjis LoginPlease(const Sjis& command) {
    return Format("%03d LOGIN_PLEASE", RefusalCode(command.Left(3).ToInt()));
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class ForOthers : public Test {
protected:
    void SetUp() override {
        school.StartServer();
        classmate = school.ConnectFrom("127.0.0.3");
        classmate->Require("010 CONNECT 3 1 2 PC03");
    }

    kit::School school;
    std::optional<ProtocolClient> classmate;
};

TEST_F(ForOthers, AnotherPcIsAnsweredAsBeforeALoginWhoeverLoggedInThere) {
    ProtocolClient stranger = school.ConnectFrom(kOtherPc);
    school.SetPassword(kit::kTeacher, "せんせい");
    // Neither a pupil nor a teacher whose password the server has not checked counts.
    const struct {
        Sjis login;
        Sjis classNumber;
        Sjis pc;
    } callers[] = {{"", "0", ""}, {"010 CONNECT 3 1 1 PC02", "30101", "PC02"}, {"010 CONNECT 9 9 1 PC02", "0", ""}};
    for (const auto& caller : callers) {
        if (!caller.login.empty()) {
            stranger.Ask(caller.login);
        }
        for (int time = 1; time <= 2; ++time) {
            for (const Sjis& command : ForOthersCommands()) {
                EXPECT_EQ(stranger.Ask(command), LoginPlease(command))
                    << caller.login.Utf8() << " / " << command.Utf8();
            }
        }
    }
    // What the login dialog asks before a login stays open.
    for (const Sjis& command :
         {Sjis("001 GET-CLASS C301"), Sjis("002 SCHOOL"), Sjis("003 VERSION_GET"), Sjis("020 CLASNAME_GET")}) {
        EXPECT_THAT(stranger.AskFrames(command), Not(IsEmpty())) << command.Utf8();
    }
    EXPECT_THAT(stranger.Require("45 mon_techer").Utf8(), EndsWith(" 909"));
    EXPECT_THAT(classmate->AskFrames("200 BBS-LIST"), Not(IsEmpty())) << "the classmate is still on";

    // A repeat within a minute is held back, or a caller could fill the disk with the log.
    const std::string log = school.EventLog().Utf8();
    for (const auto& caller : callers) {
        for (const Sjis& command : ForOthersCommands()) {
            const Sjis refused = Format(",%s,\"ADMIN\",%s,\"NO\",", caller.classNumber, command.Left(3));
            EXPECT_EQ(Occurrences(log, refused.Utf8()), 1U) << refused.Utf8();
            EXPECT_THAT(log, HasSubstr((refused + Format("\"%s\",\"127.0.0.2\",1\r\n", caller.pc)).Utf8()));
        }
    }
}

// The gate reads only the rows: what a row keeps from a caller is refused before any handler looks at it.
TEST_F(ForOthers, EveryRowKeepsOutTheCallersItDoesNotAdmit) {
    ProtocolClient stranger = school.ConnectFrom(kOtherPc);
    school.SetPassword(kit::kPupil, "ひみつ");
    ProtocolClient pupil = school.ConnectFrom("127.0.0.4");
    pupil.Login(kit::kPupil, "ひみつ");
    int kept = 0;
    for (const CommandInfo& row : AllCommands()) {
        const Sjis command = CommandLine(row.code).Text();
        const Sjis refusal = LoginPlease(command);
        if (row.caller != Caller::Anyone) {
            EXPECT_EQ(stranger.Ask(command), refusal) << command.Utf8();
            ++kept;
        }
        if (row.caller == Caller::ServerPcOrCheckedTeacher) {
            EXPECT_EQ(pupil.Ask(command), refusal) << command.Utf8();
        }
    }
    EXPECT_GT(kept, 100);
    EXPECT_THAT(pupil.AskFrames("200 BBS-LIST"), Not(IsEmpty())) << "a member's command passes";
}

TEST_F(ForOthers, ATeacherWhosePasswordTheServerCheckedIsAnsweredOnAnyPcButAPupilWhoseItCheckedIsNot) {
    school.SetPassword(kit::kPupil, "ひみつ");
    ProtocolClient pupil = school.ConnectFrom(kOtherPc);
    pupil.Login(kit::kPupil, "ひみつ");
    EXPECT_EQ(pupil.Ask("040 mon_loginusers"), "049 LOGIN_PLEASE");

    // On the server's PC anyone can prove the empty password of a teacher who has none: that checks nobody.
    ProtocolClient open = school.Connect();
    open.Login(kit::kTeacher);
    EXPECT_THAT(open.Prove("").Utf8(), StartsWith("030 OK 90901 "));
    ProtocolClient openElsewhere = school.ConnectFrom("127.0.0.5");
    EXPECT_EQ(openElsewhere.Ask("010 CONNECT 9 9 1 PC05"), "017 PASSWORD_UNSET");
    EXPECT_EQ(openElsewhere.Ask("040 mon_loginusers"), "049 LOGIN_PLEASE");
    open.Logout();

    school.SetPassword(kit::kTeacher, "せんせい");
    ProtocolClient teacher = school.ConnectFrom("127.0.0.4");
    teacher.Login(kit::kTeacher, "せんせい");
    EXPECT_THAT(teacher.AskFrames("040 mon_loginusers"), SizeIs(3));
    teacher.Require("050 KILL 3 1 2");
    EXPECT_TRUE(classmate->IsClosedByServer());
    EXPECT_THAT(school.EventLog().Utf8(), HasSubstr(",90901,\"ADMIN\",050,\"OK\",\"127.0.0.4\",\"127.0.0.4\"\r\n"));
}

TEST_F(ForOthers, TheServersOwnPcIsAnsweredAsAlwaysAndNamedInTheLog) {
    ProtocolClient staffRoom = school.Connect();
    const std::vector<Sjis> onLine = staffRoom.AskFrames("040 mon_loginusers");
    ASSERT_EQ(onLine.size(), 1U);
    EXPECT_THAT(onLine[0].Utf8(), EndsWith(" 30102 " + school.Member(kit::kClassmate).name.Utf8() + " PC03 "));
    staffRoom.Require("050 KILL 3 1 2");
    EXPECT_TRUE(classmate->IsClosedByServer());
    ASSERT_TRUE(kit::WaitUntil([&] { return staffRoom.AskFrames("040 mon_loginusers").empty(); }));
    staffRoom.Require("004 reset");
    staffRoom.Require("004 again");

    ASSERT_TRUE(kit::WaitUntil([&] { return school.EventLog().Contains(",0,\"RESET2\"\r\n"); }));
    const std::string here = HostName().Utf8();
    EXPECT_THAT(school.EventLog().Utf8(),
                AllOf(HasSubstr(",0,\"ADMIN\",050,\"OK\",\"" + here + "\",\"127.0.0.1\"\r\n"),
                      HasSubstr(",0,\"ADMIN\",004,\"OK\",\"" + here + "\",\"127.0.0.1\"\r\n")));
}

TEST_F(ForOthers, TheNameOfThePcIsLoggedWithAQuoteInItDoubled) {
    ProtocolClient stranger = school.ConnectFrom(kOtherPc);
    stranger.Require("010 CONNECT 3 1 1 a\",\"OK");
    EXPECT_EQ(stranger.Ask("050 KILL 3 1 2"), "059 LOGIN_PLEASE");
    EXPECT_THAT(school.EventLog().Utf8(),
                HasSubstr(",30101,\"ADMIN\",050,\"NO\",\"a\"\",\"\"OK\",\"127.0.0.2\",1\r\n"));
}

TEST(RepeatFolder, LetsAKeyThroughOnceAMinuteWithTheTimesItCame) {
    RepeatFolder folder(std::chrono::minutes(1));
    const struct {
        const char* key;
        std::time_t time;
        std::optional<std::uint32_t> passed;
    } steps[] = {
        {"a", 1000, 1}, {"a", 1001, {}}, {"b", 1001, 1}, {"a", 1059, {}},
        {"a", 1060, 3}, {"a", 1119, {}}, {"a", 2000, 2}, {"a", 100, 1},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(folder.pass("ADMIN", Sjis::FromUtf8(step.key), step.time), step.passed)
            << step.key << " at " << step.time;
    }
}

// Only so many callers are kept within a window; those new to a kind beyond them share one key until some are
// forgotten.
TEST(RepeatFolder, CallersBeyondThoseKeptCountAsOneForEachKind) {
    RepeatFolder folder(std::chrono::minutes(1), 2);
    const struct {
        const char* kind;
        const char* who;
        std::time_t time;
        std::optional<std::uint32_t> passed;
    } steps[] = {
        {"ADMIN", "a", 1000, 1},
        {"ADMIN", "b", 1000, 1},
        {"ADMIN", "c", 1001, 1},
        {"ADMIN", "d", 1001, {}},
        {"???", "e", 1002, 1},
        {"ADMIN", "a", 1003, {}},
        {"ADMIN", "c", 1059, {}},
        // a and b have come to the end of their window: c has a place of its own again.
        {"ADMIN", "c", 1061, 1},
        {"ADMIN", "f", 1062, 1},
        {"ADMIN", "g", 1062, 3},
        {"ADMIN", "g", 1063, {}},
        // A clock set back ends every window.
        {"ADMIN", "h", 500, 1},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(folder.pass(Sjis::FromUtf8(step.kind), Sjis::FromUtf8(step.who), step.time), step.passed)
            << step.kind << " " << step.who << " at " << step.time;
    }
}

TEST(RepeatFolder, ASweepFromEverNewAddressesLetsNoMoreThroughThanASchoolHasPcs) {
    RepeatFolder folder(std::chrono::minutes(1));
    std::size_t passed = 0;
    for (int address = 0; address < 100000; ++address) {
        passed += folder
                      .pass("???", Format("127.%d.%d.%d 00000", address >> 16, (address >> 8) & 255, address & 255),
                            1000 + address / 2000)
                      .has_value();
    }
    EXPECT_EQ(passed, RepeatFolder::kKeptCallers + 1);
}

}  // namespace
}  // namespace kuralim::server
