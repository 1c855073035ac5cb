#include <gmock/gmock.h>

#include <algorithm>
#include <deque>
#include <set>

#include "base/files.h"
#include "base/format.h"
#include "base/profile.h"
#include "base/side_job.h"
#include "formats/password.h"
#include "formats/password_file.h"
#include "formats/password_proof.h"
#include "formats/roster_file.h"
#include "kit/school.h"
#include "kit/waiting.h"
#include "server/core/connection.h"
#include "server/core/roster.h"

namespace kuralim::server {
namespace {

using namespace testing;
using kit::ProtocolClient;

class Session : public Test {
protected:
    kit::School school;
};

TEST_F(Session, AnswersWhatItCannotServe) {
    school.StartServer();
    ProtocolClient client = school.Connect();
    const std::pair<Sjis, Sjis> exchanges[] = {
        {"079 X", "087 NO"},
        {"nonsense", "007 NO"},
        {"010 CONNECT 3 1", "008 NO_CLASS"},
        {"080 LOGIN", "008 NO_USERID"},
        {"050 KILL 3 1 1", "008 NO_USER"},
        {"001 GET-CLASS C909x", "030 OK"},
    };
    for (const auto& [command, reply] : exchanges) {
        EXPECT_EQ(client.Ask(command), reply) << command;
    }
}

// Above the login's numbers a stranger is asked to log in, whether the number is known or not; a member learns which
// are unknown.
TEST_F(Session, AnswersANumberAboveTheLoginsAsItsCallerMayKnowIt) {
    school.StartServer();
    ProtocolClient stranger = school.Connect();
    ProtocolClient member = school.Login(kit::kPupil);
    const struct {
        Sjis command;
        Sjis toStranger;
        Sjis toMember;
    } cases[] = {
        {"081 X", "090 LOGIN_PLEASE", "089 NO"},
        {"995 X", "1004 LOGIN_PLEASE", "1003 NO"},
        {"999 restart", "1008 LOGIN_PLEASE", "1007 NO"},
        {"083", "092 LOGIN_PLEASE", "091 NO"},
        {"086 GETPASS", "095 LOGIN_PLEASE", "008 NO_PASS"},
        {"079 X", "087 NO", "087 NO"},
        {"nonsense", "007 NO", "007 NO"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(stranger.Ask(each.command), each.toStranger) << each.command;
        EXPECT_EQ(member.Ask(each.command), each.toMember) << each.command;
    }
}

TEST_F(Session, EndsOnWhatIsNoCommand) {
    school.StartServer();
    for (const std::string_view bytes : {std::string_view("\0\3+++", 5), {"\0\0", 2}, {"\x08\x01", 2}, {"\0\2hi", 4}}) {
        ProtocolClient client = school.Connect();
        ASSERT_TRUE(client.Channel().Link().Send(AsBytes(bytes)));
        EXPECT_TRUE(client.IsClosedByServer());
    }
}

TEST_F(Session, TakesCommandsHoweverTheyAreCut) {
    school.StartServer();
    ProtocolClient client = school.Connect();
    for (const std::uint8_t byte : {0xc0, 3, int{'0'}, int{'0'}, int{'3'}}) {
        ASSERT_TRUE(client.Channel().Link().Send({&byte, 1}));
    }
    EXPECT_THAT(client.ReceiveFrames(), ElementsAre(Sjis("030 OK\n"), Sjis("6.5r46\n")));

    ASSERT_TRUE(client.Channel().Queue(AsBytes("078 A")) && client.Channel().Queue(AsBytes("079 B")));
    client.Send("011 LOGOUT");
    for (const Sjis& reply : {Sjis("086 NO\r\n"), Sjis("087 NO\r\n"), Sjis("030 OK\n")}) {
        EXPECT_EQ(client.Receive(), reply);
    }
    EXPECT_TRUE(client.IsClosedByServer());
}

TEST_F(Session, FortyPupilsLogInAtOnceAndNoneTwice) {
    school.StartServer();
    std::vector<SideJob<ProtocolClient>> logins;
    for (int seat = 0; seat < kit::kClassSize; ++seat) {
        logins.emplace_back([this, seat] { return school.Login(kit::kPupil + seat); });
    }
    std::vector<ProtocolClient> pupils;
    for (auto& login : logins) {
        pupils.push_back(login.Take());
    }
    ProtocolClient other = school.Connect();
    std::set<Sjis> listed;
    for (const TaggedRecord& row : other.AskRecords("046 USERLISTT")) {
        listed.insert(row.Get("USRB"));
        EXPECT_EQ(row.Get("COMP"), "127.0.0.1");
    }
    EXPECT_EQ(listed.size(), 40U);

    const samples::SchoolMember& first = school.Member(kit::kPupil);
    const Sjis who = Format("30101 %06d 0 \"%s\" 0300000001 \"みどり小学校\"", first.userId, first.name);
    EXPECT_EQ(other.Ask("010 CONNECT 3 1 1"), "009 USER_LOGINED " + who + "  30100");
    other.Require("050 KILL 3 1 1");
    EXPECT_EQ(other.Ask(Format("080 LOGIN %d PC01", first.userId)), "030 OK " + who + " 30100");
    EXPECT_TRUE(pupils[0].IsClosedByServer());
    EXPECT_THAT(other.AskFrames("040 mon_loginusers").front().Utf8(), EndsWith(" PC01 "));
}

TEST_F(Session, ARefusedLoginAsATeacherGivesNoRights) {
    school.StartServer();
    const ProtocolClient teacher = school.Login(kit::kTeacher);
    ProtocolClient pupil = school.Login(kit::kPupil);
    EXPECT_THAT(pupil.Ask("010 CONNECT 9 9 1").Utf8(), StartsWith("009 USER_LOGINED"));
    EXPECT_EQ(pupil.Ask("210 BBS-TOPIC 先生 0"), "008 NO_TOPIC");
}

TEST_F(Session, AChangeOfUserLeavesNothingOfTheFormerOne) {
    school.StartServer();
    ProtocolClient client = school.Login(kit::kPupil);
    client.Require("851 JIBUN_ADD HEADMAIL003a@bNAME001x++++");
    client.Login(kit::kClassmate);
    EXPECT_THAT(client.AskFrames("850 JIBUN_LIST"), IsEmpty());
    EXPECT_EQ(school.Login(kit::kPupil).AskFrames("850 JIBUN_LIST").size(), 1U);
}

TEST_F(Session, ANewConnectionReplacesTheOldOneOfItsAddressExceptATeachersOnTheServersPc) {
    school.SetSystem("System", "NATUse", "off");
    school.StartServer();
    ProtocolClient beforeRestart = school.Login(kit::kPupil);
    ProtocolClient afterRestart = school.Login(kit::kPupil);
    EXPECT_TRUE(beforeRestart.IsClosedByServer());

    EXPECT_THAT(afterRestart.Require("045 mon_techer").Utf8(), EndsWith(" 909"));
    school.Connect().Settle();
    afterRestart.Settle();

    ProtocolClient elsewhere = school.ConnectFrom("127.0.0.2");
    EXPECT_THAT(elsewhere.Require("045 mon_techer").Utf8(), EndsWith(" 909"));
    school.ConnectFrom("127.0.0.2").Settle();
    EXPECT_TRUE(elsewhere.IsClosedByServer()) << "another PC is not exempted";
}

// Each connection costs a thread, so an address keeps only so many that have not logged in; a newcomer takes the
// place of the one that has been silent longest, so that whoever holds them open keeps no classmate out.
TEST_F(Session, ANewcomerTakesThePlaceOfTheLongestSilentConnectionOfItsAddress) {
    constexpr char kClassroom[] = "127.0.0.2";
    school.StartServer();
    ProtocolClient member = school.ConnectFrom(kClassroom);
    member.Login(kit::kPupil);
    ProtocolClient choosing = school.ConnectFrom(kClassroom);
    choosing.Settle();
    std::deque<ProtocolClient> mute;
    for (int i = 1; i < ConnectionTable::kMostWithoutLogin; ++i) {
        mute.push_back(school.ConnectFrom(kClassroom));
    }
    ProtocolClient elsewhere = school.ConnectFrom("127.0.0.3");
    elsewhere.Settle();

    // One that has never sent anything goes before an older one whose pupil is choosing a seat.
    ProtocolClient newcomer = school.ConnectFrom(kClassroom);
    newcomer.Settle();
    EXPECT_TRUE(mute.front().IsClosedByServer());
    mute.pop_front();

    // Once all have spoken, the one whose last word is oldest goes.
    for (ProtocolClient& each : mute) {
        each.Settle();
    }
    choosing.Settle();
    ProtocolClient second = school.ConnectFrom(kClassroom);
    second.Settle();
    EXPECT_TRUE(newcomer.IsClosedByServer());
    ProtocolClient third = school.ConnectFrom(kClassroom);
    third.Settle();
    EXPECT_TRUE(mute.front().IsClosedByServer());

    choosing.Settle();
    elsewhere.Settle();
    EXPECT_THAT(member.AskFrames("200 BBS-LIST"), Not(IsEmpty())) << "a member who is on is never displaced";
}

// A pupil whose right proof the server holds back after guesses has said all there is to say: one choosing a seat goes
// before it, however long ago its last word came.
TEST_F(Session, AConnectionWaitingForTheServersAnswerIsTheLastToMakeRoom) {
    constexpr char kClassroom[] = "127.0.0.2";
    school.SetSystem("System", "Debug", "all:1");
    school.SetPassword(kit::kPupil, "abc");
    school.StartServer();
    const auto proof = [](const Sjis& password, const Sjis& challengeReply) {
        return "013 PROOF " +
               *PasswordProof(EncodePassword(password), challengeReply.Mid(challengeReply.FindLastOf(" ") + 1));
    };
    std::vector<ProtocolClient> others;
    for (int i = 2; i < ConnectionTable::kMostWithoutLogin; ++i) {
        others.push_back(school.ConnectFrom(kClassroom));
    }
    ProtocolClient held = school.ConnectFrom(kClassroom);
    held.Ask(Format("080 LOGIN %d PC01", school.Member(kit::kPupil).userId));
    // The sixth wrong proof waits a second, so the right one after it waits two.
    for (int guess = 0; guess < 6; ++guess) {
        ASSERT_EQ(held.Ask(proof("x", held.Require("012 CHALLENGE"))), "021 WRONG_PASSWORD");
    }
    const Sjis challenge = held.Require("012 CHALLENGE");
    ProtocolClient choosing = school.ConnectFrom(kClassroom);
    choosing.Settle();
    // All at once, so that the proof still waits when they are answered.
    for (ProtocolClient& each : others) {
        each.Send("45 mon_techer");
    }
    for (ProtocolClient& each : others) {
        each.Receive();
    }
    held.Send(proof("abc", challenge));
    // Once the server has read it, the proof waits its turn.
    ASSERT_TRUE(kit::WaitUntil([&] {
        const Result<Sjis> debugLog = ReadText(ListFiles(school.LogDir(), "debug*").at(0).path);
        int proofs = 0;
        for (std::size_t at = debugLog ? debugLog->Find("'013 PROOF ") : Sjis::npos; at != Sjis::npos;
             at = debugLog->Find("'013 PROOF ", at + 1)) {
            ++proofs;
        }
        return proofs == 7;
    }));

    ProtocolClient newcomer = school.ConnectFrom(kClassroom);
    newcomer.Settle();
    EXPECT_TRUE(choosing.IsClosedByServer());
    EXPECT_THAT(held.Receive().Utf8(), StartsWith("030 OK 30101 "));
}

TEST_F(Session, ATeachersClassInChargeBecomesAnAddressee) {
    school.StartServer();
    school.Login(kit::kTeacher).Require("082 SETCLASS 3");
    ProtocolClient teacher = school.Connect();
    EXPECT_THAT(teacher.Login(kit::kTeacher).Utf8(), EndsWith(" 30000"));
    EXPECT_THAT(teacher.AskFrames("021 USERS"),
                Contains(Sjis("<member><name>3年</name><class>30000</class><id>999300</id></member>\n")));
    teacher.Require("082 SETCLASS 0");
    EXPECT_THAT(teacher.Login(kit::kTeacher).Utf8(), EndsWith(" 00000"));
}

// A class's ID names its mailbox: whichever class is taken in charge first, it is the same at every load, and no
// member's or other class's, for a class of ten, a seat given as a class, or a class beyond a class-number's digits.
TEST_F(Session, AClassInChargeHasTheSameIdAtEveryLoadAndNobodyElses) {
    const Path file = school.Programs() / kRosterFileName;
    const Profile roster(file);
    const Sjis key = UserKey(school.Member(kit::kClassmate).userId);
    RosterMember holder = RosterMember::Parse(key, roster.Get("Member", key));
    // Members with the ID that the third grade's first class would have, and with the first of those counted down.
    for (const auto& [id, seat] : {std::pair(999301U, 50199), std::pair(999000U, 50198)}) {
        holder.key = UserKey(id);
        holder.rosterNumber = holder.rosterNumber / 100000 * 100000 + seat;
        ASSERT_TRUE(roster.Set("Member", holder.key, holder.Value()));
    }

    Roster members;
    log debugLog;
    std::vector<std::int32_t> classes = {30000, 30100, 30200, 31000, 30150, 123400};
    std::map<std::int32_t, std::uint32_t> firstIds;
    for (const bool reload : {false, true}) {
        ASSERT_FALSE(members.roster_load(file, debugLog));
        if (reload) {
            std::ranges::reverse(classes);
        }
        std::set<std::uint32_t> ids;
        for (const std::int32_t classValue : classes) {
            members.make_class_record(classValue);
            const UserPtr entry = members.find_user_by_class_number(static_cast<std::uint32_t>(classValue));
            ASSERT_TRUE(entry) << classValue;
            EXPECT_EQ(members.find_user_by_id(entry->id), entry) << classValue;
            ids.insert(entry->id);
            EXPECT_EQ(firstIds.emplace(classValue, entry->id).first->second, entry->id) << classValue;
        }
        EXPECT_THAT(ids, SizeIs(classes.size()));
        EXPECT_EQ(members.find_user_by_id(999301)->classNumber, 50199U);
        EXPECT_EQ(members.find_user_by_id(999000)->classNumber, 50198U);
    }
    EXPECT_EQ(firstIds[30000], 999300U);
    EXPECT_EQ(firstIds[30200], 999302U);
    EXPECT_EQ(firstIds[31000], 999310U);

    // A held mail that names a class by the ID it always has makes it an addressee again; no other ID does.
    ASSERT_FALSE(members.roster_load(file, debugLog));
    members.remake_class_record(999301, 30100);
    members.remake_class_record(999303, 30200);
    members.remake_class_record(999300, 30000);
    EXPECT_FALSE(members.find_user_by_class_number(30100));
    EXPECT_FALSE(members.find_user_by_class_number(30200));
    ASSERT_TRUE(members.find_user_by_class_number(30000));
    EXPECT_EQ(members.find_user_by_class_number(30000)->id, 999300U);
}

TEST_F(Session, PasswordsAppearInNoLog) {
    school.SetSystem("System", "Debug", "all:3");
    school.SetSystem("Internet", "PASS", "MailSecret");
    school.StartServer();
    ProtocolClient pupil = school.Login(kit::kPupil);
    EXPECT_EQ(pupil.Ask("086 GETPASS"), "008 NO_PASS");
    pupil.Require(" 85 SETPASS MjZhYmMAAAAA");
    EXPECT_EQ(pupil.Ask("086 GETPASS"), "030 OK");
    EXPECT_EQ(ReadPasswordFile(school.HomeFolder(kit::kPupil))->stored, "MjZhYmMAAAAA");
    pupil.Prove("abc");
    EXPECT_THAT(pupil.AskData("900 SETTINGS").Utf8(), AllOf(HasSubstr("\r\nPASS=\r\n"), Not(HasSubstr("Secret"))));
    school.StopServer();

    const Sjis debugLog = *ReadText(ListFiles(school.LogDir(), "debug*").at(0).path);
    EXPECT_THAT((debugLog + school.EventLog()).Utf8() + school.ServerOutput(),
                AllOf(HasSubstr("recvmsg::>>> '085 SETPASS **********'"),
                      HasSubstr("recvmsg::>>> '013 PROOF **********'"), Not(HasSubstr("MjZh"))));
}

TEST_F(Session, ListsClassesAndTheirMembers) {
    school.Put(school.Programs() / "CLASNAME.INI", "[Other]\r\na=b\r\n[Class]\r\n302=A&B\r\nnone\r\n101=いち");
    school.Put(school.Programs() / "MEIBO.INI", "[Member]\r\nU2=\"a\",0,,0510502\r\nU5=\"<b>\",0,,0510505\r\n");
    school.StartServer();
    ProtocolClient client = school.Connect();
    EXPECT_THAT(client.AskFrames("020 CLASNAME_GET"), ElementsAre(Sjis("302,A&B\r\n"), Sjis("101,いち\r\n")));
    EXPECT_THAT(client.AskFrames("022 CLASSES"),
                ElementsAre(SizeIs(52), Sjis("<item id=\"101\">いち</item>\n"),
                            Sjis("<item id=\"302\">A&amp;B</item>\n"), Sjis("</class>\n")));
    EXPECT_EQ(client.AskData("001 GET-CLASS C105"), "\na\n\n\n<b>\n");
    EXPECT_EQ(client.Ask("001 GET-CLASS C106"), "008 NO_CLASS 106");
    EXPECT_THAT(client.AskFrames("042 USERS 105"), ElementsAre(Sjis("000 10502 a"), Sjis("000 10505 <b>")));
    EXPECT_EQ(client.Ask("042 USERS 10503"), "008 No User");
    EXPECT_EQ(client.Ask("042 USERS 1050"), "008 UnKnown");
}

TEST_F(Session, PersonalFilesStayInsideTheUsersFolder) {
    school.StartServer();
    ProtocolClient pupil = school.Login(kit::kPupil);
    school.SetPassword(kit::kClassmate, "abc");
    const Sjis other = "..\\" + school.HomeFolder(kit::kClassmate).Name();
    EXPECT_EQ(pupil.Ask("800 LIST " + other), "809 NO_FILES");
    EXPECT_EQ(pupil.Ask("810 GET " + other + "\\PASSWORD.TXT"), "819 OPEN_ERROR");
    EXPECT_EQ(pupil.Ask("820 PUT /tmp/x"), "829 CREATE_ERROR");
    EXPECT_EQ(pupil.Ask("840 DELETE " + other + "/PASSWORD.TXT"), "849 DELETE_ERROR");

    ASSERT_TRUE(MakeFolder(school.HomeFolder(kit::kPupil) / "発表"));
    const Sjis contents = Sjis::Repeat('x', 1458) + "+++";
    pupil.Require("820 PUT 発表\\a.txt");
    pupil.SendData(contents.View());
    pupil.Require("820 PUT 発表\\a.txt");
    pupil.Send("cut short");
    pupil = school.Connect();
    pupil.Login(kit::kPupil);
    EXPECT_EQ(pupil.AskData("810 GET 発表\\A.TXT"), contents);
    EXPECT_THAT(pupil.AskFrames("800 LIST 発表"), SizeIs(1));
    pupil.Require("840 DELETE 発表\\a.txt");
    EXPECT_EQ(pupil.Ask("800 LIST 発表"), "809 NO_FILES");

    // The password is the login's alone, also the user's own.
    school.SetPassword(kit::kPupil, "abc");
    const std::pair<Sjis, Sjis> ownPassword[] = {
        {"810 GET PASSWORD.TXT", "819 OPEN_ERROR"},
        {"820 PUT ./password.txt", "829 CREATE_ERROR"},
        {"840 DELETE Password.txt", "849 DELETE_ERROR"},
    };
    for (const auto& [command, reply] : ownPassword) {
        EXPECT_EQ(pupil.Ask(command), reply) << command;
    }
    EXPECT_TRUE(IsFile(school.HomeFolder(kit::kPupil) / "PASSWORD.TXT"));
}

TEST_F(Session, NotesTakeTheLowestFreeName) {
    school.StartServer();
    ProtocolClient pupil = school.Login(kit::kPupil);
    EXPECT_EQ(pupil.Ask("830 NOTES"), "839 NO_FILES");
    const Path folder = school.NoteFolder(kit::kPupil);
    school.Put(folder / "noted01.ntd", "too short to be listed");
    const Sjis header = Sjis("NOTE").Fitted(256, 'h');
    pupil.Require("831 PUT");
    pupil.SendData((header + "pages").View());
    EXPECT_THAT(pupil.AskFrames("830 NOTES"), ElementsAre(Sjis::Repeat('\0', 12) + header));
    EXPECT_TRUE(Exists(folder / "NOTED02.NTD"));

    pupil.Require("680 note_create HEADFILE001fSIZE00212TITL002題++++");
    EXPECT_THAT(school.EventLog().Utf8(), HasSubstr(",30101,\"NOTE\",\"Create\",\"題\",\"f\",12\r\n"));
    ASSERT_TRUE(RemoveTree(folder));
    EXPECT_EQ(pupil.Ask("831 PUT"), "840 CREATE_ERROR");
}

}  // namespace
}  // namespace kuralim::server
