#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include "base/files.h"
#include "base/format.h"
#include "base/process.h"
#include "formats/board_files.h"
#include "formats/server_reply.h"
#include "kit/school.h"
#include "kit/waiting.h"

namespace kuralim::server {
namespace {

using namespace testing;
using kit::ProtocolClient;

void AddMember(const kit::School& school, const Sjis& key, const Sjis& line) {
    ASSERT_TRUE(Profile(school.Programs() / "MEIBO.INI").Set("Member", key, line));
}

TEST(StartUp, EndsWithAMessageWhenASettingIsWrong) {
    const struct {
        Sjis section;
        Sjis key;
        Sjis value;
        std::string message;
    } cases[] = {
        {"System", "KuralimPath", "", "KuralimPathが正しく設定されていません。"},
        {"System", "NoteDataPath", "/nowhere", "NoteDataPathに書かれたパスが存在しません。"},
        {"Syslog", "LogDir", "missing", "LogDirに書かれたパスが存在しません。"},
        {"System", "AvailableDiskSize", "2000000000",
         "\nで指定しているディスクの容量が足りません。\n空き容量を2000000000Ｍ"},
        {"System", "SpoolPath", "", "SpoolPathが設定されていません。"},
    };
    for (const auto& c : cases) {
        kit::School school;
        school.SetSystem("Postman", "InternetAccessMode", "1");
        school.SetSystem(c.section, c.key, c.value);
        EXPECT_EQ(school.LaunchServer().WaitFor(kit::kPatience), 1) << c.key;
        EXPECT_THAT(school.ServerOutput(), HasSubstr(c.message));
    }
}

TEST(StartUp, NamesTheFileOrFolderBehindItsMessage) {
    const std::string missing = Status::Error(ENOENT).Message();
    const struct {
        std::string spoiled;
        std::function<void(const kit::School&)> spoil;
        std::string message;
        std::function<Path(const kit::School&)> named;
    } cases[] = {
        {"NOTESYS.INI", [](const kit::School& school) { ASSERT_TRUE(RemoveFile(school.SystemFile())); },
         "KuralimPathが正しく設定されていません。", [](const kit::School& school) { return school.SystemFile(); }},
        {"LogDir", [](const kit::School& school) { school.SetSystem("Syslog", "LogDir", "/nowhere/log"); },
         "LogDirに書かれたパスが存在しません。", [](const kit::School&) { return Path("/nowhere/log"); }},
        {"MEIBO.INI", [](const kit::School& school) { ASSERT_TRUE(RemoveFile(school.Programs() / "MEIBO.INI")); },
         "がありません。", [](const kit::School& school) { return school.Programs() / "MEIBO.INI"; }},
    };
    for (const auto& c : cases) {
        kit::School school;
        c.spoil(school);
        EXPECT_EQ(school.LaunchServer().WaitFor(kit::kPatience), 1) << c.spoiled;
        const std::string output = school.ServerOutput();
        const std::size_t message = output.find(c.message);
        ASSERT_NE(message, std::string::npos) << output;
        EXPECT_THAT(output.substr(message), HasSubstr(c.named(school).Utf8() + "を開けません: " + missing)) << output;
    }
}

TEST(StartUp, ASettingsFileSavedAsUtf8StopsItWithTheFileAndLine) {
    kit::School school;
    const std::string utf8 = ReadText(school.SystemFile()).ValueOr({}).Utf8();
    ASSERT_TRUE(ReplaceFile(school.SystemFile(), Sjis::FromBytes(utf8)));
    const auto foreign = std::ranges::find_if(utf8, [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
    const auto line = std::count(utf8.begin(), foreign, '\n') + 1;
    EXPECT_EQ(school.LaunchServer().WaitFor(kit::kPatience), 1);
    EXPECT_THAT(school.ServerOutput(),
                HasSubstr(Format("%s の %d 行目に、CP932", school.SystemFile(), static_cast<int>(line)).Utf8()));
    EXPECT_THAT(school.ServerOutput(), HasSubstr("iconv -f UTF-8 -t CP932"));
}

// As after "cp -r" back by root: the server, which runs as another user, reads no NOTESYS.INI and is told why.
TEST(StartUp, NamesTheOwnerAndModeOfAFileItMayNotRead) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can run the server as another user";
    }
    kit::School school;
    ASSERT_EQ(::chmod(school.Root().Native().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(school.SystemFile().Native().c_str(), 0600), 0);
    // Where that user surely may run it: the build may lie in a folder of root's own.
    const Path program = school.Root() / "KRHOSTD";
    ASSERT_TRUE(CopyFile(kit::BuiltProgram("KRHOSTD"), program));
    ASSERT_EQ(::chmod(program.Native().c_str(), 0755), 0);
    const Path output = school.Root() / "server.out";
    Result<Process> server =
        Process::Start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", program.Native()},
                       {school.Environment("server"), output, true});
    ASSERT_TRUE(server.Ok());
    EXPECT_EQ(server->WaitFor(kit::kPatience), 1);
    const std::string told = ReadText(output).ValueOr({}).Raw();
    const std::size_t message = told.find("KuralimPathが正しく設定されていません。");
    ASSERT_NE(message, std::string::npos) << told;
    EXPECT_THAT(told.substr(message), HasSubstr(school.SystemFile().Utf8() + "を読めません: " +
                                                Status::Error(EACCES).Message() + "（root:root 0600）"))
        << told;
}

TEST(StartUp, ASecondServerGivesWay) {
    kit::School school;
    school.StartServer();
    Process second =
        *Process::Start(kit::BuiltProgram("KRHOSTD"), {}, {school.Environment(), school.Root() / "server.out", true});
    EXPECT_EQ(second.WaitFor(kit::kPatience), 1);
    EXPECT_THAT(school.ServerOutput(), HasSubstr("クラリムサーバが重複して起動している"));
    school.Login(kit::kPupil);
}

TEST(StartUp, ReportsDoublesInTheRosterAndKeepsTheFirst) {
    kit::School school;
    AddMember(school, "U700001", "\"二重\",0,,0030101");
    school.StartServer();
    EXPECT_THAT(school.ServerOutput(), HasSubstr("学年組番号 30101 (二重)さんが複数います。"));
    EXPECT_EQ(school.Connect().Ask("080 LOGIN 700001"), "008 NO_USERID");
}

TEST(StartUp, StartsTheExecProcProgramOnceTheRosterIsLoaded) {
    kit::School school;
    const Path ran = school.Root() / "ran";
    const Path program = school.Put(school.Root() / "execproc.sh",
                                    Sjis::FromUtf8("#!/bin/sh\necho \"$KURALIM_HOME\" > " + ran.Native() + "\n"));
    ASSERT_EQ(::chmod(program.Native().c_str(), 0775), 0);
    school.SetSystem("System", "ExecProc", program.Text());
    school.StartServer();
    ASSERT_TRUE(kit::WaitUntil([&] { return !ReadText(ran).ValueOr({}).empty(); }));
    EXPECT_EQ(*ReadText(ran), Sjis::FromUtf8(school.Programs().Native() + "\n"));
}

TEST(StartUp, TellsTheServiceManagerWhenItIsReady) {
    kit::School school;
    const std::string name = (school.Root() / "notify").Native();
    const Descriptor manager(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_un address = {AF_UNIX, {}};
    name.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(manager.Number(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const kit::ScopedVariable variable("NOTIFY_SOCKET", name);
    school.StartServer();
    char state[16] = {};
    ASSERT_GT(recv(manager.Number(), state, sizeof state - 1, MSG_DONTWAIT), 0);
    EXPECT_STREQ(state, "READY=1");
}

TEST(Stop, SavesTheLiveSessionsAndFreesThePortAtOnce) {
    kit::School school;
    school.StartServer();
    ProtocolClient pupil = school.Login(kit::kPupil);
    pupil.Post("全校", {}, AsBytes("note"));
    pupil.AskFrames("230 READ 全校 B0000001");
    ProtocolClient uploader = school.Login(kit::kClassmate);
    uploader.Require("820 PUT half");

    EXPECT_EQ(school.StopServer(), 0);
    EXPECT_TRUE(pupil.IsClosedByServer());
    EXPECT_THAT(school.EventLog().Utf8(), AllOf(HasSubstr(",30101,\"LOGOUT\",30101,"), EndsWith(",0,\"END\"\r\n")));
    EXPECT_EQ(*ReadText(school.HomeFolder(kit::kPupil) / "BBS.LST"), "B0001 1\r\n");
    EXPECT_TRUE(RemoveFolder(school.HomeFolder(kit::kClassmate)));

    school.StartServer();
    EXPECT_EQ(school.Login(kit::kPupil).AskFrames("200 BBS-LIST").front(), "新しい掲示 0 0 0 0 0\n");
}

// The codec is no cipher, and every account of the server PC reaches the school's folder: a password that the server
// writes is its group's alone, even under the unit's umask, which lets others read the notes.
TEST(StartUp, MakesHomeFoldersAndPasswordFilesThatOnlyTheSchoolsGroupReads) {
    kit::School school;
    ASSERT_TRUE(RemoveTree(school.HomeFolder(kit::kTeacher)));
    const mode_t umask = ::umask(002);
    school.StartServer();
    ::umask(umask);
    ProtocolClient teacher = school.Login(kit::kTeacher);
    teacher.Require("082 SETCLASS 3");
    teacher.Settle();
    const auto mode = [](const Path& path) {
        struct stat about {};
        return ::stat(path.Native().c_str(), &about) == 0 ? Format("%o", about.st_mode & 07777) : Sjis("missing");
    };
    EXPECT_EQ(mode(school.HomeFolder(kit::kTeacher)), "2770");
    EXPECT_EQ(mode(school.HomeFolder(kit::kTeacher) / "PASSWORD.TXT"), "660");
}

// The start looks for each home folder as the server spells it, and lists the folder for those it does not find there:
// one that another program spelt in small letters is still the member's, and a missing one is made.
TEST(StartUp, TakesAHomeFolderInAnySpellingAndMakesAMissingOne) {
    kit::School school;
    const Path pupil = school.HomeFolder(kit::kPupil);
    const Path inSmallLetters = pupil.Parent() / pupil.Name().Lower();
    ASSERT_FALSE(IsFolder(pupil));
    ASSERT_TRUE(MakeFolders(inSmallLetters));
    school.StartServer();
    std::vector<Sjis> names;
    for (const FileInfo& folder : ListSubfolders(school.HomePath())) {
        names.push_back(folder.name);
    }
    EXPECT_THAT(names, AllOf(Contains(inSmallLetters.Name()), Not(Contains(pupil.Name())),
                             Contains(school.HomeFolder(kit::kTeacher).Name())));
}

TEST(Reset, ReloadsOnlyWhenNobodyElseIsLoggedInAndKeepsItsCaller) {
    kit::School school;
    school.StartServer();
    ProtocolClient teacher = school.Login(kit::kTeacher);
    ProtocolClient pupil = school.Login(kit::kPupil);
    AddMember(school, "U700001", "\"転校生\",0,,0030141");
    EXPECT_EQ(teacher.Ask("005 RESETFILE"), "008 Others-Login");

    pupil.Logout();
    teacher.Require("005 RESETFILE");
    EXPECT_THAT(school.Connect().Login(30141).Utf8(), HasSubstr("\"転校生\""));
    EXPECT_EQ(teacher.AskFrames("203 BBS-LIST").size(), 6U);
    EXPECT_THAT(school.EventLog().Utf8(), HasSubstr(",90901,\"RESET\""));
}

TEST(Reset, InTwoStepsBarsNobodyAndReloadsWhenItsCallerSpeaksOrIsLostOrSilentTooLong) {
    enum class Caller { Speaks, HangsUp, StaysSilent };
    kit::School school;
    school.StartServer();
    int seat = 40;
    for (const Caller caller : {Caller::Speaks, Caller::HangsUp, Caller::StaysSilent}) {
        ProtocolClient launcher = school.Connect();
        launcher.Require("004 reset");
        school.Login(kit::kPupil).Logout();
        ++seat;
        AddMember(school, Format("U7000%d", seat), Format("\"転校生\",0,,00301%d", seat));
        if (caller == Caller::Speaks) {
            launcher.Require("004 go on");
        } else if (caller == Caller::HangsUp) {
            launcher.Channel().Link().Close();
        } else {
            EXPECT_TRUE(launcher.IsClosedByServer());
        }
        // Logged out at once, or the next 004 could find the newcomer still there.
        const bool newcomerFound = kit::WaitUntil([&] {
            ProtocolClient newcomer = school.Connect();
            const bool found = ServerReply(newcomer.Ask(Format("010 CONNECT 3 1 %d", seat))).IsOk();
            if (found) {
                newcomer.Logout();
            }
            return found;
        });
        EXPECT_TRUE(newcomerFound) << "the newcomer is read from the new roster";
    }
}

TEST(Reset, InTwoStepsLetsTheDatabasesGoAndReloadsNoMoreWhenSomeoneLoggedInMeanwhile) {
    kit::School school;
    school.StartServer();
    {
        ProtocolClient maker = school.Login(kit::kTeacher);
        maker.CreateDatabase("こん虫");
        maker.Logout();
    }
    ProtocolClient launcher = school.Connect();
    launcher.Require("004 reset");
    AddMember(school, "U700041", "\"転校生\",0,,0030141");
    ASSERT_TRUE(Profile(BoardDirectoryFile(school.KuralimPath())).Set("Group 1", "Name", "改名"));

    ProtocolClient teacher = school.Login(kit::kTeacher);
    const std::vector<Sjis> boards = teacher.AskFrames("203 BBS-LIST");
    EXPECT_THAT(teacher.AskRecords("300 DATABASE-LIST"), IsEmpty()) << "their files may be changing";
    EXPECT_EQ(teacher.Ask("420 ADD_DB HEADNAME001x++++"), "429 DB_NOT_CREATE");
    EXPECT_EQ(launcher.Ask("004 go on"), "008 Others-Login");
    EXPECT_THAT(teacher.AskRecords("300 DATABASE-LIST"), SizeIs(1));
    // The boards of a session in the middle of its work stay as they are.
    EXPECT_EQ(teacher.AskFrames("203 BBS-LIST"), boards);
    EXPECT_EQ(school.Connect().Ask("010 CONNECT 3 1 41"), "008 NO_CLASS");
    EXPECT_THAT(school.EventLog().Utf8(), Not(HasSubstr("RESET2")));
}

TEST(Reset, WhileAnotherWaitsForItsCallerIsRefused) {
    kit::School school;
    school.StartServer();
    ProtocolClient launcher = school.Connect();
    launcher.Require("004 reset");
    ProtocolClient second = school.Connect();
    for (const Sjis& command : {Sjis("004 reset"), Sjis("005 RESETFILE")}) {
        EXPECT_EQ(second.Ask(command), "008 Others-Login") << command.Utf8();
    }
    launcher.Require("004 go on");
    second.Require("005 RESETFILE");
}

TEST(Reset, InTwoStepsLeavesItsCallerOutWhenTheSameMemberLoggedInMeanwhile) {
    kit::School school;
    school.StartServer();
    ProtocolClient launcher = school.Login(kit::kTeacher);
    launcher.Require("004 reset");
    const ProtocolClient elsewhere = school.Login(kit::kTeacher);
    EXPECT_EQ(launcher.Ask("004 go on"), "008 Others-Login");
    EXPECT_EQ(launcher.Ask("200 BBS-LIST"), "209 LOGIN_PLEASE");
    EXPECT_THAT(school.Connect().AskFrames("040 mon_loginusers"), SizeIs(1));
}

}  // namespace
}  // namespace kuralim::server
