#include <unistd.h>

#include <gmock/gmock.h>

#include <list>

#include "base/files.h"
#include "base/format.h"
#include "base/side_job.h"
#include "formats/password.h"
#include "formats/password_file.h"
#include "formats/password_proof.h"
#include "formats/roster_file.h"
#include "kit/school.h"
#include "kit/waiting.h"

namespace kuralim::server {
namespace {

using namespace testing;
using kit::ProtocolClient;

constexpr std::int32_t kOtherTeacher = kit::kTeacher + 1;
constexpr std::int32_t kThirdTeacher = kit::kTeacher + 2;

Sjis ProofCommand(const Sjis& password, const Sjis& challenge) {
    return "013 PROOF " + *PasswordProof(EncodePassword(password), challenge);
}

Sjis LastWord(const Sjis& reply) {
    return reply.Mid(reply.FindLastOf(" ") + 1);
}

int Occurrences(const Sjis& text, const Sjis& needle) {
    int count = 0;
    for (std::size_t at = text.Find(needle); at != Sjis::npos; at = text.Find(needle, at + 1)) {
        ++count;
    }
    return count;
}

class PasswordLogin : public Test {
protected:
    Sjis StoredPassword(std::int32_t classNumber) const {
        return ReadPasswordFile(school.HomeFolder(classNumber)).ValueOr({}).stored;
    }
    Sjis LoginById(ProtocolClient& client, std::int32_t classNumber, const Sjis& pcName = "PC01") const {
        return client.Ask(Format("080 LOGIN %d %s", school.Member(classNumber).userId, pcName));
    }
    /// Names the member and answers the challenge with the proof of `password`.
    Sjis Offer(ProtocolClient& client, std::int32_t classNumber, const Sjis& password,
               const Sjis& pcName = "PC01") const {
        return client.Ask(ProofCommand(password, LastWord(LoginById(client, classNumber, pcName))));
    }
    /// Five wrong proofs from another PC, after which the member's proofs from PCs it is not known at wait.
    void GuessFiveTimes(std::int32_t classNumber) const {
        ProtocolClient guesser = school.ConnectFrom("127.0.0.2");
        for (int guess = 0; guess < 5; ++guess) {
            ASSERT_EQ(Offer(guesser, classNumber, "guess"), "021 WRONG_PASSWORD");
        }
    }
    /// Returns once the server has had `count` proofs, the last of which may be waiting its turn.
    bool HasHadProofs(int count) const {
        return kit::WaitUntil([&] {
            const Result<Sjis> debugLog = ReadText(ListFiles(school.LogDir(), "debug*").at(0).path);
            return debugLog && Occurrences(*debugLog, "'013 PROOF ") == count;
        });
    }
    int ServerThreads() const {
        return static_cast<int>(ListSubfolders(Format("/proc/%d/task", school.ServerProcessId())).size());
    }

    kit::School school;
};

TEST_F(PasswordLogin, AMemberWithAPasswordIsOnlyNamedUntilTheServerHasCheckedIt) {
    school.SetPassword(kit::kTeacher, "abc");
    school.StartServer();
    ProtocolClient caller = school.ConnectFrom("127.0.0.2");
    const Sjis named = LoginById(caller, kit::kTeacher);
    const samples::SchoolMember& teacher = school.Member(kit::kTeacher);
    EXPECT_THAT(named.Utf8(),
                StartsWith(Format("089 PASSWORD_PLEASE 90901 %06d 1 \"%s\" 0300000001 \"みどり小学校\" 00000 ",
                                  teacher.userId, teacher.name)
                               .Utf8()));
    EXPECT_THAT(named.Utf8(), Not(HasSubstr(StoredPassword(kit::kTeacher).Utf8())));
    const Sjis challenge = LastWord(named);
    EXPECT_EQ(challenge.size(), 64U);

    const std::pair<Sjis, Sjis> beforeTheProof[] = {
        {"086 GETPASS", "095 LOGIN_PLEASE"},
        {"085 SETPASS MjZ4eXoAAAAA", "094 LOGIN_PLEASE"},
        {"082 SETCLASS 3", "091 LOGIN_PLEASE"},
        {ProofCommand("abd", challenge), "021 WRONG_PASSWORD"},
        {ProofCommand("abc", challenge), "022 CHALLENGE_PLEASE"},
        {"013 PROOF", "022 CHALLENGE_PLEASE"},
    };
    for (const auto& [command, reply] : beforeTheProof) {
        EXPECT_EQ(caller.Ask(command), reply) << command;
    }
    EXPECT_THAT(school.Connect().AskFrames("040 mon_loginusers"), IsEmpty());
    EXPECT_EQ(StoredPassword(kit::kTeacher), EncodePassword("abc"));

    // Another challenge, and a proof made of the text as stored and not as typed, is no way in either.
    const Sjis another = LastWord(caller.Require("012 CHALLENGE"));
    EXPECT_NE(another, challenge);
    EXPECT_EQ(caller.Ask("013 PROOF " + *PasswordProof(StoredPassword(kit::kTeacher), another + "x")),
              "021 WRONG_PASSWORD");
    EXPECT_THAT(caller.Prove("abc").Utf8(), StartsWith("030 OK 90901 "));
    EXPECT_EQ(caller.Ask("086 GETPASS"), "030 OK");
    EXPECT_EQ(school.Connect().AskFrames("040 mon_loginusers").size(), 1U);

    ProtocolClient pupil = school.ConnectFrom("127.0.0.3");
    EXPECT_THAT(pupil.Ask("010 CONNECT 3 1 1 PC02").Utf8(), StartsWith("030 OK 30101 "));
    EXPECT_EQ(pupil.Ask("086 GETPASS"), "008 NO_PASS");
    EXPECT_FALSE(pupil.AskFrames("200 BBS-LIST").empty());

    school.StopServer();
    const std::string log = school.EventLog().Utf8();
    const std::string where = Format(",90901,%06d,\"PC01\",\"127.0.0.2\"", teacher.userId).Utf8();
    EXPECT_THAT(log, HasSubstr(Format("\"LOGIN\",90901,%06d,00000\r\n", teacher.userId).Utf8()));
    EXPECT_THAT(log, HasSubstr("\"LOGIN-FROM\"" + where));
    EXPECT_EQ(Occurrences(school.EventLog(), "\"LOGIN-REFUSED\"" + Sjis::FromUtf8(where)), 2) << log;
    EXPECT_THAT(log, HasSubstr(",30101,\"LOGIN-FROM\",30101,"));
}

TEST_F(PasswordLogin, APasswordChangesOnlyAfterItsProofOrWhereThereWasNone) {
    school.SetPassword(kit::kPupil, "abc");
    school.StartServer();
    ProtocolClient pupil = school.Login(kit::kPupil, "abc");
    pupil.Require("085 SETPASS " + EncodePassword("xyz"));
    EXPECT_EQ(StoredPassword(kit::kPupil), EncodePassword("xyz"));
    EXPECT_THAT(pupil.Prove("xyz").Utf8(), StartsWith("030 OK 30101 ")) << "the session stays";
    pupil.Logout();
    EXPECT_THROW(school.Login(kit::kPupil, "abc"), std::runtime_error);
    school.Login(kit::kPupil, "xyz").Logout();

    // A password that the roster gave after the login must still be proven.
    ProtocolClient classmate = school.Login(kit::kClassmate);
    school.SetPassword(kit::kClassmate, "own");
    EXPECT_EQ(classmate.Ask("085 SETPASS " + EncodePassword("mine")), "094 PASSWORD_PLEASE");
    EXPECT_EQ(StoredPassword(kit::kClassmate), EncodePassword("own"));
    classmate.Prove("own");
    classmate.Require("085 SETPASS " + EncodePassword("mine"));
    EXPECT_EQ(StoredPassword(kit::kClassmate), EncodePassword("mine"));
}

// The teacher of a class may let a pupil in who forgot the password, by typing the teacher's own into the pupil's
// dialog; the pupil may then choose a new one.
TEST_F(PasswordLogin, ATeacherInChargeVouchesForAPupilOnly) {
    school.SetPassword(kit::kPupil, "pupil");
    school.SetPassword(kit::kClassmate, "mate");
    school.SetPassword(kit::kTeacher, "teacher");
    school.SetPassword(kOtherTeacher, "other");
    ASSERT_TRUE(WriteClassInCharge(school.HomeFolder(kit::kTeacher), 301));
    ASSERT_TRUE(WriteClassInCharge(school.HomeFolder(kOtherTeacher), 1));
    // A teacher's login makes the class in charge the teacher's own class, that of a colleague's pupils.
    school.SetPassword(kThirdTeacher, "third");
    ASSERT_TRUE(WriteClassInCharge(school.HomeFolder(kThirdTeacher), 301));
    school.StartServer();
    school.Login(kThirdTeacher, "third").Logout();

    const struct {
        std::int32_t member;
        Sjis password;
        bool getsIn;
    } cases[] = {
        {kit::kPupil, "teacher", true},     {kit::kPupil, "other", false},     {kit::kFirstGrader, "teacher", false},
        {kit::kFirstGrader, "other", true}, {kOtherTeacher, "teacher", false}, {kThirdTeacher, "teacher", false},
        {kit::kClassmate, "mate", true},    {kit::kClassmate, "pupil", false},
    };
    school.SetPassword(kit::kFirstGrader, "first");
    for (const auto& [member, password, getsIn] : cases) {
        ProtocolClient client = school.Connect();
        const Sjis named = client.Ask(Format("010 CONNECT %d %d %d", member / 10000, member / 100 % 100, member % 100));
        const Sjis reply = client.Ask(ProofCommand(password, LastWord(named)));
        EXPECT_EQ(reply.StartsWith("030 OK"), getsIn) << member << " " << password << ": " << reply;
        if (member == kit::kPupil) {
            EXPECT_EQ(client.Ask("085 SETPASS " + EncodePassword("new")).StartsWith("030 OK"), getsIn);
        }
        client.Logout();
    }
    EXPECT_EQ(StoredPassword(kit::kPupil), EncodePassword("new"));
}

// A teacher's session acts for others and vouches for pupils: one without a password would be anybody's key.
TEST_F(PasswordLogin, ATeacherWithoutAPasswordGetsASessionOnlyOnTheServersPc) {
    school.SetPassword(kit::kPupil, "pupil");
    ASSERT_TRUE(WriteClassInCharge(school.HomeFolder(kit::kTeacher), 301));
    school.StartServer();
    const samples::SchoolMember& teacher = school.Member(kit::kTeacher);
    ProtocolClient stranger = school.ConnectFrom("127.0.0.2");
    const std::pair<Sjis, Sjis> refused[] = {
        {"010 CONNECT 9 9 1 PC02", "017 PASSWORD_UNSET"},
        {Format("080 LOGIN %d PC02", teacher.userId), "087 PASSWORD_UNSET"},
        {"082 SETCLASS 302", "091 LOGIN_PLEASE"},
        {"085 SETPASS " + EncodePassword("chosen"), "094 LOGIN_PLEASE"},
        {"012 CHALLENGE", "021 LOGIN_PLEASE"},
        {"040 mon_loginusers", "049 LOGIN_PLEASE"},
    };
    for (const auto& [command, reply] : refused) {
        EXPECT_EQ(stranger.Ask(command), reply) << command;
    }
    // Nor does the teacher's empty password let the stranger in as a pupil of the class.
    const Sjis challenge = LastWord(stranger.Ask("010 CONNECT 3 1 1 PC02"));
    EXPECT_EQ(stranger.Ask(ProofCommand("", challenge)), "021 WRONG_PASSWORD");
    EXPECT_THAT(school.Connect().AskFrames("040 mon_loginusers"), IsEmpty());
    EXPECT_EQ(StoredPassword(kit::kTeacher), "");

    // On the server's PC the teacher logs in by name and sets the first password; then any PC asks for it.
    ProtocolClient staffRoom = school.Connect();
    EXPECT_THAT(staffRoom.Ask("010 CONNECT 9 9 1 SERVER").Utf8(), StartsWith("030 OK 90901 "));
    staffRoom.Require("085 SETPASS " + EncodePassword("sensei"));
    staffRoom.Logout();
    EXPECT_THAT(stranger.Ask("010 CONNECT 9 9 1 PC02").Utf8(), StartsWith("019 PASSWORD_PLEASE 90901 "));
    EXPECT_THAT(stranger.Prove("sensei").Utf8(), StartsWith("030 OK 90901 "));

    // A session whose teacher lost the password meanwhile may not choose the next one from another PC.
    ASSERT_TRUE(WriteStoredPassword(school.HomeFolder(kit::kTeacher), ""));
    EXPECT_EQ(stranger.Ask("085 SETPASS " + EncodePassword("chosen")), "092 PASSWORD_UNSET");
    EXPECT_EQ(StoredPassword(kit::kTeacher), "");
    stranger.Logout();
    // Nor may one that named the teacher while there was a password prove the empty one now.
    school.SetPassword(kit::kTeacher, "sensei");
    ProtocolClient named = school.ConnectFrom("127.0.0.2");
    const Sjis teachersChallenge = LastWord(named.Ask("010 CONNECT 9 9 1 PC02"));
    ASSERT_TRUE(WriteStoredPassword(school.HomeFolder(kit::kTeacher), ""));
    EXPECT_EQ(named.Ask(ProofCommand("", teachersChallenge)), "020 PASSWORD_UNSET");
    EXPECT_EQ(named.Ask("040 mon_loginusers"), "049 LOGIN_PLEASE");
}

// Only the proof tells whether a member who has a password is on elsewhere, so probing seats tells nobody who is on.
TEST_F(PasswordLogin, WhetherAMemberIsOnIsToldOnlyAfterTheProof) {
    school.SetPassword(kit::kPupil, "abc");
    school.StartServer();
    const ProtocolClient pupil = school.Login(kit::kPupil, "abc");
    ProtocolClient prober = school.ConnectFrom("127.0.0.2");
    for (const Sjis& login :
         {Sjis("010 CONNECT 3 1 1 PC02"), Format("080 LOGIN %d PC02", school.Member(kit::kPupil).userId)}) {
        const Sjis named = prober.Ask(login);
        EXPECT_THAT(named.Utf8(),
                    AnyOf(StartsWith("019 PASSWORD_PLEASE 30101 "), StartsWith("089 PASSWORD_PLEASE 30101 ")));
        EXPECT_EQ(prober.Ask(ProofCommand("abd", LastWord(named))), "021 WRONG_PASSWORD");
    }
    const Sjis challenge = LastWord(prober.Require("012 CHALLENGE"));
    EXPECT_THAT(prober.Ask(ProofCommand("abc", challenge)).Utf8(), StartsWith("009 USER_LOGINED 30101 "));
    // Who has no password is named by 010 alone, as before.
    const ProtocolClient classmate = school.Login(kit::kClassmate);
    EXPECT_THAT(prober.Ask("010 CONNECT 3 1 2 PC02").Utf8(), StartsWith("009 USER_LOGINED 30102 "));
}

// The log says whose password let a pupil in, and who changed whose password from where.
TEST_F(PasswordLogin, TheLogNamesTheTeacherWhoVouchedAndEveryChangeOfAPassword) {
    school.SetPassword(kit::kPupil, "pupil");
    school.SetPassword(kit::kTeacher, "teacher");
    ASSERT_TRUE(WriteClassInCharge(school.HomeFolder(kit::kTeacher), 301));
    school.StartServer();
    const std::int32_t pupilId = school.Member(kit::kPupil).userId;
    const std::int32_t teacherId = school.Member(kit::kTeacher).userId;

    ProtocolClient forgotten = school.ConnectFrom("127.0.0.2");
    forgotten.Ask("010 CONNECT 3 1 1 PC02");
    forgotten.Prove("teacher");
    forgotten.Require("085 SETPASS " + EncodePassword("again"));
    forgotten.Logout();
    school.Login(kit::kPupil, "again").Logout();
    ProtocolClient own = school.ConnectFrom("127.0.0.3");
    own.Ask("010 CONNECT 3 1 1 PC03");
    own.Prove("again");
    own.Require("085 SETPASS " + EncodePassword("mine"));
    ProtocolClient staffRoom = school.Connect();
    staffRoom.Require("010 CONNECT 3 1 2 STAFF");
    staffRoom.Require("085 SETPASS " + EncodePassword("first"));

    school.StopServer();
    const Sjis log = school.EventLog();
    EXPECT_EQ(Occurrences(log, Format(",\"LOGIN-VOUCHED\",30101,%06d,90901,%06d\r\n", pupilId, teacherId)), 1)
        << log.Utf8();
    EXPECT_EQ(Occurrences(log, "\"LOGIN-VOUCHED\""), 1) << "the pupil's own logins vouch for themselves";
    const std::pair<Sjis, Sjis> changes[] = {
        {Format("\"PASSWORD\",30101,%06d,\"PC02\",\"127.0.0.2\",90901,%06d\r\n", pupilId, teacherId),
         "by the teacher's proof"},
        {Format("\"PASSWORD\",30101,%06d,\"PC03\",\"127.0.0.3\",30101,%06d\r\n", pupilId, pupilId), "by the own"},
        {Format("\"PASSWORD\",30102,%06d,\"STAFF\",\"127.0.0.1\",00000,000000\r\n",
                school.Member(kit::kClassmate).userId),
         "where there was none"},
    };
    for (const auto& [record, why] : changes) {
        EXPECT_EQ(Occurrences(log, record), 1) << why.Utf8() << "\n" << log.Utf8();
    }
}

// Only a member who truly has no PASSWORD.TXT logs in by name alone; one that the server cannot read is no way in.
TEST_F(PasswordLogin, APasswordFileThatCannotBeReadLetsNobodyIn) {
    const Path asFolder = school.HomeFolder(kit::kPupil) / "PASSWORD.TXT";
    const Path asLink = school.HomeFolder(kit::kFirstGrader) / "PASSWORD.TXT";
    ASSERT_TRUE(MakeFolders(asFolder));
    ASSERT_TRUE(MakeFolders(asLink.Parent()));
    ASSERT_EQ(::symlink("gone", asLink.Native().c_str()), 0);
    school.Put(school.HomeFolder(kit::kSixthGrader), Sjis("a file where the folder should be"));
    const Path classmates = school.HomeFolder(kit::kClassmate) / "PASSWORD.TXT";
    RemoveFile(classmates).Ignore();
    school.SetPassword(kit::kTeacher, "abc");
    school.StartServer();
    const Sjis refused = "901 Not Available Disk";

    for (const std::int32_t member : {kit::kPupil, kit::kFirstGrader, kit::kSixthGrader}) {
        ProtocolClient client = school.ConnectFrom("127.0.0.2");
        EXPECT_EQ(client.Ask(Format("010 CONNECT %d %d %d PC01", member / 10000, member / 100 % 100, member % 100)),
                  refused)
            << member;
        EXPECT_EQ(LoginById(client, member), refused) << member;
        EXPECT_EQ(client.Ask("086 GETPASS"), "095 LOGIN_PLEASE") << member;
    }
    // Nor can a proof of no password get in once a named member's file has become unreadable.
    ProtocolClient named = school.ConnectFrom("127.0.0.2");
    const Sjis challenge = LastWord(LoginById(named, kit::kTeacher));
    const Path teachers = school.HomeFolder(kit::kTeacher) / "PASSWORD.TXT";
    ASSERT_TRUE(RemoveFile(teachers));
    ASSERT_TRUE(MakeFolders(teachers));
    EXPECT_EQ(named.Ask("013 PROOF " + *PasswordProof(Sjis(), challenge)), refused);
    EXPECT_THAT(school.Connect().AskFrames("040 mon_loginusers"), IsEmpty());

    ProtocolClient classmate = school.ConnectFrom("127.0.0.3");
    EXPECT_THAT(classmate.Ask("010 CONNECT 3 1 2 PC02").Utf8(), StartsWith("030 OK 30102 "));
    ASSERT_TRUE(MakeFolders(classmates));
    EXPECT_EQ(classmate.Ask("086 GETPASS"), refused);
    EXPECT_EQ(classmate.Ask("085 SETPASS " + EncodePassword("mine")), refused);
    EXPECT_TRUE(IsFolder(classmates));
    EXPECT_THAT(school.ServerOutput(), HasSubstr(asLink.Native()));

    // Naming the member again and again does not fill the log.
    ProtocolClient again = school.ConnectFrom("127.0.0.4");
    for (int repeat = 0; repeat < 20; ++repeat) {
        ASSERT_EQ(again.Ask("010 CONNECT 3 1 1 PC04"), refused);
    }
    EXPECT_EQ(Occurrences(Sjis::FromBytes(school.ServerOutput()), Sjis::FromBytes(asFolder.Native())), 1);
}

TEST_F(PasswordLogin, AReloadMeanwhileIsHeeded) {
    school.SetPassword(kit::kPupil, "abc");
    school.SetPassword(kit::kClassmate, "abc");
    school.StartServer();
    ProtocolClient pupil = school.Connect();
    ProtocolClient classmate = school.Connect();
    const Sjis pupilChallenge = LastWord(LoginById(pupil, kit::kPupil));
    const Sjis classmateChallenge = LastWord(LoginById(classmate, kit::kClassmate));

    const Path roster = school.Programs() / kRosterFileName;
    ASSERT_TRUE(Profile(roster).Remove("Member", UserKey(school.Member(kit::kClassmate).userId)));
    school.Connect().Require("005 RESETFILE");
    EXPECT_THAT(pupil.Ask(ProofCommand("abc", pupilChallenge)).Utf8(), StartsWith("030 OK 30101 "));
    EXPECT_EQ(classmate.Ask(ProofCommand("abc", classmateChallenge)), "022 LOGIN_PLEASE");
}

TEST_F(PasswordLogin, GuessingIsSlowForThatMemberButHoldsNobodyElse) {
    school.SetPassword(kit::kPupil, "abc");
    school.StartServer();
    ProtocolClient guesser = school.Connect();
    LoginById(guesser, kit::kPupil);
    for (int guess = 0; guess < 5; ++guess) {
        EXPECT_EQ(guesser.Ask(ProofCommand(Format("x%d", guess), LastWord(guesser.Require("012 CHALLENGE")))),
                  "021 WRONG_PASSWORD");
    }
    const Sjis challenge = LastWord(guesser.Require("012 CHALLENGE"));
    SideJob<Sjis> proof([&] { return guesser.Ask(ProofCommand("abc", challenge)); });
    school.Login(kit::kClassmate).Logout();
    EXPECT_FALSE(proof.IsDone()) << "the sixth try waits";
    EXPECT_THAT(proof.Take().Utf8(), StartsWith("030 OK 30101 "));
}

TEST_F(PasswordLogin, AReloadWhileAProofWaitsItsTurnLogsInTheMemberAsReloaded) {
    school.SetSystem("System", "Debug", "all:3");
    school.SetPassword(kit::kPupil, "abc");
    school.StartServer();
    ProtocolClient guesser = school.Connect();
    LoginById(guesser, kit::kPupil);
    for (int guess = 0; guess < 5; ++guess) {
        EXPECT_EQ(guesser.Ask(ProofCommand("x", LastWord(guesser.Require("012 CHALLENGE")))), "021 WRONG_PASSWORD");
    }
    const Sjis challenge = LastWord(guesser.Require("012 CHALLENGE"));
    SideJob<Sjis> proof([&] { return guesser.Ask(ProofCommand("abc", challenge)); });
    ASSERT_TRUE(HasHadProofs(6)) << "the sixth proof has come and waits its turn";

    const Profile roster(school.Programs() / kRosterFileName);
    const Sjis key = UserKey(school.Member(kit::kPupil).userId);
    const Sjis line = roster.Get("Member", key);
    ASSERT_TRUE(roster.Set("Member", key, "\"改名\"" + line.Mid(line.Find(","))));
    school.Connect().Require("005 RESETFILE");
    EXPECT_THAT(proof.Take().Utf8(),
                StartsWith("030 OK 30101 " + Format("%06d 0 \"改名\"", school.Member(kit::kPupil).userId).Utf8()));
    EXPECT_THAT(school.Connect().AskFrames("040 mon_loginusers").at(0).Utf8(), HasSubstr(" 30101 改名 "));
}

// Pupils' dialogs on many PCs must not guess their teacher's password faster than the teacher's own login would.
TEST_F(PasswordLogin, GuessingATeachersPasswordThroughPupilsIsSlowToo) {
    constexpr int kGuesses = 5;
    for (int seat = 0; seat <= kGuesses + 1; ++seat) {
        school.SetPassword(kit::kPupil + seat, "pupil");
    }
    school.SetPassword(kit::kTeacher, "teacher");
    ASSERT_TRUE(WriteClassInCharge(school.HomeFolder(kit::kTeacher), 301));
    school.StartServer();
    const auto offer = [&](int seat, const Sjis& password) {
        ProtocolClient pc = school.ConnectFrom(Format("127.0.0.%d", seat + 2));
        return pc.Ask(ProofCommand(password, LastWord(LoginById(pc, kit::kPupil + seat))));
    };
    for (int seat = 0; seat < kGuesses; ++seat) {
        EXPECT_EQ(offer(seat, "guess"), "021 WRONG_PASSWORD");
    }
    EXPECT_EQ(offer(kGuesses, "teacher"), "021 WRONG_PASSWORD") << "the teacher's password is not tried meanwhile";
    school.Login(kit::kTeacher, "teacher").Logout();
    school.Login(kit::kPupil + kGuesses + 1, "pupil").Logout();
}

// A guesser who sends a proof and hangs up leaves no thread waiting for the proof's turn.
TEST_F(PasswordLogin, AProofWhoseConnectionClosesWaitsNoLonger) {
    school.SetPassword(kit::kTeacher, "teacher");
    school.StartServer();
    GuessFiveTimes(kit::kTeacher);
    const int idle = ServerThreads();
    for (int pc = 10; pc < 40; ++pc) {
        ProtocolClient oneShot = school.ConnectFrom(Format("127.0.0.%d", pc));
        oneShot.Send(ProofCommand("guess", LastWord(LoginById(oneShot, kit::kTeacher))));
    }
    EXPECT_TRUE(kit::WaitUntil([&] { return ServerThreads() <= idle; })) << ServerThreads() << " threads, " << idle;
    school.Login(kit::kTeacher, "teacher").Logout();
}

// A computer room where pupils sit anywhere: the right password at one new PC after another is no try, and leaves the
// count of guesses from unknown places as it was.
TEST_F(PasswordLogin, TheRightPasswordAtNewPcsIsNoTry) {
    school.SetSystem("System", "Debug", "all:3");
    school.SetPassword(kit::kPupil, "abc");
    school.StartServer();
    for (int pc = 1; pc <= 10; ++pc) {
        ProtocolClient pupil = school.ConnectFrom(Format("127.0.1.%d", pc));
        EXPECT_THAT(Offer(pupil, kit::kPupil, "abc", Format("ROOM%02d", pc)).Utf8(), StartsWith("030 OK 30101 "));
        pupil.Logout();
    }
    // Had those been tries, a guess from another new PC would wait now and keep its place, and a second guess from
    // there would be refused unchecked.
    ProtocolClient guesser = school.ConnectFrom("127.0.2.1");
    const Sjis challenge = LastWord(LoginById(guesser, kit::kPupil));
    SideJob<Sjis> guess([&] { return guesser.Ask(ProofCommand("guess", challenge)); });
    ASSERT_TRUE(HasHadProofs(11));
    ProtocolClient again = school.ConnectFrom("127.0.2.1");
    EXPECT_EQ(Offer(again, kit::kPupil, "guess"), "021 WRONG_PASSWORD");
    EXPECT_EQ(guess.Take(), "021 WRONG_PASSWORD");
}

// Whatever a client sends between its tries, its first five wrong ones are answered at once and the sixth waits: each
// sequence's sixth try is still waiting when the next sequence's fifth has been answered.
TEST_F(PasswordLogin, TheCountOfWrongTriesIsTheSameWhateverComesBetween) {
    using Client = std::unique_ptr<ProtocolClient>;
    const auto seat = [](std::int32_t classNumber, const Sjis& pcName) {
        return Format("010 CONNECT %d %d %d %s", classNumber / 10000, classNumber / 100 % 100, classNumber % 100,
                      pcName);
    };
    struct Sequence {
        const char* name;
        /// Sends what comes before a try, and gives the challenge to answer.
        std::function<Sjis(Client& client, std::int32_t member, int attempt, const Sjis& address)> between;
    };
    const Sequence sequences[] = {
        {"012 between tries",
         [&](Client& client, std::int32_t member, int attempt, const Sjis&) {
             if (attempt == 0) {
                 client->Ask(seat(member, "PC01"));
             }
             return client->Require("012 CHALLENGE");
         }},
        {"010 before each try",
         [&](Client& client, std::int32_t member, int, const Sjis&) { return client->Ask(seat(member, "PC01")); }},
        {"080 before each try",
         [&](Client& client, std::int32_t member, int, const Sjis&) { return LoginById(*client, member); }},
        {"010 and then 012",
         [&](Client& client, std::int32_t member, int, const Sjis&) {
             client->Ask(seat(member, "PC01"));
             return client->Require("012 CHALLENGE");
         }},
        {"refused commands between",
         [&](Client& client, std::int32_t member, int, const Sjis&) {
             for (const Sjis& refused : {Sjis("013 PROOF"), Sjis("086 GETPASS"), Sjis("082 SETCLASS 3")}) {
                 EXPECT_THAT(client->Ask(refused).Utf8(), EndsWith("_PLEASE")) << refused;
             }
             return client->Ask(seat(member, "PC01"));
         }},
        {"a new connection for each try",
         [&](Client& client, std::int32_t member, int, const Sjis& address) {
             client = std::make_unique<ProtocolClient>(school.ConnectFrom(address));
             return client->Ask(seat(member, "PC01"));
         }},
        {"the member's right password at another new PC",
         [&](Client& client, std::int32_t member, int attempt, const Sjis&) {
             ProtocolClient elsewhere = school.ConnectFrom(Format("127.0.4.%d", attempt + 1));
             EXPECT_THAT(Offer(elsewhere, member, "abc", "ROOM").Utf8(), StartsWith("030 OK "));
             elsewhere.Logout();
             return client->Ask(seat(member, "PC01"));
         }},
        {"010 with another PC's name each time",
         [&](Client& client, std::int32_t member, int attempt, const Sjis&) {
             return client->Ask(seat(member, Format("PC%02d", attempt)));
         }},
    };
    constexpr int kSequences = static_cast<int>(std::size(sequences));
    for (int each = 0; each < kSequences; ++each) {
        school.SetPassword(kit::kPupil + 2 + each, "abc");
    }
    school.StartServer();
    std::list<Client> clients;
    std::list<SideJob<Sjis>> sixths;
    for (int each = 0; each < kSequences; ++each) {
        const Sequence& sequence = sequences[each];
        const std::int32_t member = kit::kPupil + 2 + each;
        const Sjis address = Format("127.0.3.%d", each + 1);
        Client& client = clients.emplace_back(std::make_unique<ProtocolClient>(school.ConnectFrom(address)));
        // The challenge first: a sequence may give the client a new connection.
        const auto guess = [&sequence, &client, member, address](int attempt) {
            const Sjis challenge = LastWord(sequence.between(client, member, attempt, address));
            return client->Ask(ProofCommand("guess", challenge));
        };
        for (int attempt = 0; attempt < 5; ++attempt) {
            ASSERT_EQ(guess(attempt), "021 WRONG_PASSWORD") << sequence.name;
        }
        if (each > 0) {
            EXPECT_FALSE(sixths.back().IsDone())
                << sequences[each - 1].name << ": the sixth try waits; " << sequence.name << ": the first five do not";
        }
        sixths.emplace_back([guess] { return guess(5); });
    }
    school.Login(kit::kClassmate).Logout();
    EXPECT_FALSE(sixths.back().IsDone()) << sequences[kSequences - 1].name << ": the sixth try waits";
    for (SideJob<Sjis>& sixth : sixths) {
        EXPECT_EQ(sixth.Take(), "021 WRONG_PASSWORD");
    }
}

// Guesses from other PCs hold the member neither at the server's PC nor at a PC where the password was proved before,
// and that PC is still known after a restart, also when the file could not be written until the stop.
TEST_F(PasswordLogin, GuessesElsewhereHoldTheMemberNeitherHereNorAtAKnownPc) {
    school.SetPassword(kit::kTeacher, "teacher");
    // A folder in the file's place makes every write of it fail, as a full disk does.
    const Path knownPlaces = Path(school.System().Get("System", "KuralimPath")) / "LOGINPCS.TXT";
    ASSERT_TRUE(MakeFolders(knownPlaces));
    school.StartServer();
    ProtocolClient teachersPc = school.ConnectFrom("127.0.0.9");
    EXPECT_THAT(Offer(teachersPc, kit::kTeacher, "teacher", "T-PC").Utf8(), StartsWith("030 OK 90901 "));
    teachersPc.Logout();
    for (int start = 0; start < 2; ++start) {
        GuessFiveTimes(kit::kTeacher);
        ProtocolClient guesser = school.ConnectFrom("127.0.0.3");
        const Sjis challenge = LastWord(LoginById(guesser, kit::kTeacher));
        SideJob<Sjis> guess([&] { return guesser.Ask(ProofCommand("guess", challenge)); });
        school.Login(kit::kTeacher, "teacher").Logout();
        ProtocolClient again = school.ConnectFrom("127.0.0.9");
        EXPECT_THAT(Offer(again, kit::kTeacher, "teacher", "T-PC").Utf8(), StartsWith("030 OK 90901 "));
        again.Logout();
        EXPECT_FALSE(guess.IsDone()) << "the guess waits meanwhile, start " << start;
        EXPECT_EQ(guess.Take(), "021 WRONG_PASSWORD");
        if (start == 0) {
            ASSERT_TRUE(RemoveFolder(knownPlaces));
        }
        school.StopServer();
        school.StartServer();
    }
}

// Behind address translation a classroom is one address: one pupil's typos make only that pupil wait, and only one
// proof of each member waits there.
TEST_F(PasswordLogin, TyposAtOneAddressHoldNoClassmateAndOnlyOneProofEachWaits) {
    school.SetSystem("System", "NATUse", "on");
    school.SetSystem("System", "Debug", "all:3");
    school.SetPassword(kit::kPupil, "abc");
    school.SetPassword(kit::kClassmate, "xyz");
    school.StartServer();
    GuessFiveTimes(kit::kPupil);
    ProtocolClient pupil = school.ConnectFrom("127.0.0.2");
    const Sjis challenge = LastWord(LoginById(pupil, kit::kPupil));
    SideJob<Sjis> typo([&] { return pupil.Ask(ProofCommand("abd", challenge)); });
    ASSERT_TRUE(HasHadProofs(6)) << "the typo has come and waits its turn";
    ProtocolClient second = school.ConnectFrom("127.0.0.2");
    EXPECT_EQ(Offer(second, kit::kPupil, "abc"), "021 TOO_MANY_PROOFS")
        << "a second proof from that address is refused unchecked while the first waits";
    ProtocolClient classmate = school.ConnectFrom("127.0.0.2");
    EXPECT_THAT(Offer(classmate, kit::kClassmate, "xyz").Utf8(), StartsWith("030 OK 30102 "));
    EXPECT_FALSE(typo.IsDone()) << "the typo waits meanwhile";
    EXPECT_EQ(typo.Take(), "021 WRONG_PASSWORD");
}

// Behind address translation the whole classroom is one address: a pupil who keeps a proof for the teacher waiting at
// one PC leaves the teacher a place at another PC there, whose proof is checked with the pupil's.
TEST_F(PasswordLogin, AGuesserAtOnePcOfTheAddressLeavesTheTeacherAPlaceAtAnother) {
    school.SetSystem("System", "NATUse", "on");
    school.SetSystem("System", "Debug", "all:3");
    school.SetPassword(kit::kTeacher, "teacher");
    school.StartServer();
    ProtocolClient pupil = school.ConnectFrom("127.0.0.2");
    // Five free, then a second and two: the next one waits four.
    for (int guess = 0; guess < 7; ++guess) {
        ASSERT_EQ(Offer(pupil, kit::kTeacher, "guess"), "021 WRONG_PASSWORD");
    }
    const Sjis challenge = LastWord(LoginById(pupil, kit::kTeacher));
    SideJob<Sjis> guess([&] { return pupil.Ask(ProofCommand("guess", challenge)); });
    ASSERT_TRUE(HasHadProofs(8)) << "the guess has come and waits its turn";
    ProtocolClient teacher = school.ConnectFrom("127.0.0.2");
    EXPECT_THAT(Offer(teacher, kit::kTeacher, "teacher", "PC02").Utf8(), StartsWith("030 OK 90901 "));
    EXPECT_EQ(guess.Take(), "021 WRONG_PASSWORD");
}

// A pupil who tries a password on the class from one PC behind address translation is slowed there, but a classmate
// who types the right password at another PC of the classroom is not held.
TEST_F(PasswordLogin, APupilWhoTriesTheClassFromOnePcHoldsNoClassmateAtAnother) {
    constexpr std::int32_t kTried = kit::kPupil + 2;
    constexpr int kMembers = 9;
    constexpr std::int32_t kGuessedAt = kit::kPupil + 20;
    school.SetSystem("System", "NATUse", "on");
    school.SetSystem("System", "Debug", "all:3");
    for (int seat = 0; seat < kMembers; ++seat) {
        school.SetPassword(kTried + seat, "pupil");
    }
    school.SetPassword(kit::kClassmate, "xyz");
    school.SetPassword(kGuessedAt, "pupil");
    school.StartServer();
    // Eight members free, the ninth a second later; from that PC a tenth would wait two more.
    ProtocolClient pupil = school.ConnectFrom("127.0.0.2");
    for (int seat = 0; seat < kMembers; ++seat) {
        ASSERT_EQ(Offer(pupil, kTried + seat, "guess"), "021 WRONG_PASSWORD");
    }
    // A proof elsewhere that waits a second, to tell a classmate who waits from one who does not.
    ProtocolClient elsewhere = school.ConnectFrom("127.0.0.3");
    for (int guess = 0; guess < 5; ++guess) {
        ASSERT_EQ(Offer(elsewhere, kGuessedAt, "guess"), "021 WRONG_PASSWORD");
    }
    const Sjis challenge = LastWord(LoginById(elsewhere, kGuessedAt));
    SideJob<Sjis> guess([&] { return elsewhere.Ask(ProofCommand("guess", challenge)); });
    ASSERT_TRUE(HasHadProofs(kMembers + 6)) << "the guess has come and waits its turn";
    ProtocolClient classmate = school.ConnectFrom("127.0.0.2");
    EXPECT_THAT(Offer(classmate, kit::kClassmate, "xyz", "PC02").Utf8(), StartsWith("030 OK 30102 "));
    EXPECT_FALSE(guess.IsDone()) << "the classmate was let in before a wait of a second was over";
    EXPECT_EQ(guess.Take(), "021 WRONG_PASSWORD");
}

}  // namespace
}  // namespace kuralim::server
