#include <sys/stat.h>

#include <filesystem>

#include "base/files.h"
#include "served_school.h"
#include "server/services/address_book/member_keys.h"

namespace kuralim::server {
namespace {

using namespace testing;
using kit::ProtocolClient;

class AddressBook : public ServedSchool {
protected:
    AddressBook() {
        school.SetSystem("Internet", "TrustedDomains", "directory.example, .relay.example");
        school.SetSystem("Internet", "Minna_Address0", "last@directory.example");
        school.SetSystem("Internet", "Minna_Address1", "all@directory.example");
    }

    static void Change(ProtocolClient& client, const Sjis& command, const TaggedRecord& record) {
        client.Require(command + " " + *record.Build());
    }
    std::vector<Sjis> Names(const Sjis& command = "179 ALL") {
        return Values(school.Login(kit::kSixthGrader).AskRecords(command), "NAME");
    }
    static TaggedRecord SchoolRecord(const Sjis& name, const Sjis& tel, const Sjis& sender) {
        return {{"INET", "3"},    {"NAME", name}, {"TELL", tel},     {"MAIL", tel + "@far.example"},
                {"FRMX", sender}, {"ATTR", "1"},  {"VERS", "6.5r46"}};
    }

    const Sjis ownName = "みどり小学校";
};

TEST(MemberKeys, ReadAsTheBookAnswersEachKey) {
    const IniText book =
        IniText::Parse("[Member 1]\r\nschoolname = 山\r\nSCHOOLNAME=second\r\nEmail=\r\n[Member 2]\r\n");
    constexpr MemberKey keys[] = {{"NAME", "SchoolName", ""},
                                  {"MAIL", "Email", "lost"},
                                  {"PRIO", "Priority", "0"},
                                  {"KANA", "SchoolNameKana", ""}};
    // The first of two keys counts, in any case; an empty value is there and takes no fallback.
    EXPECT_EQ(read_member(book, "Member 1", keys), (TaggedRecord{{"SECT", "Member 1"}, {"NAME", "山"}, {"PRIO", "0"}}));
    EXPECT_EQ(read_member(book, "member 2", keys),
              (TaggedRecord{{"SECT", "member 2"}, {"MAIL", "lost"}, {"PRIO", "0"}}));
}

TEST_F(AddressBook, IsSearchedByPlaceAndKeywordAndChangedByOwnersAndTeachers) {
    Start();
    ProtocolClient owner = school.Login(kit::kPupil);
    ProtocolClient other = school.Login(kit::kClassmate);
    Change(owner, "174 ADD", {{"NAME", "山"}, {"PREF", "三重県"}, {"JH1N", "森 林"}, {"JH1K", "もり"}});
    Change(owner, "174 ADD", {{"NAME", "海"}, {"PREF", "ハワイ"}, {"JH3N", "森 林"}});
    EXPECT_THAT(Names("173 AREA 中部地方"), ElementsAre(Sjis("山")));
    EXPECT_THAT(Names("173 AREA 外国"), ElementsAre(Sjis("海")));
    EXPECT_THAT(Names("170 PREF 東京都"), ElementsAre(ownName));
    EXPECT_THAT(Names("172 KEYWORD 森 林"), SizeIs(2));
    EXPECT_THAT(other.AskFrames("177 KEYS"), ElementsAre(Sjis("HEADCNT 0012KANA004もりNAME005森 林++++")));

    Change(other, "175 CHANGE", {{"SECT", "Member 2"}, {"NAME", "forged"}});
    Change(other, "176 DELETE", {{"SECT", "Member 3"}});
    Change(other, "178 COMMENT", {{"SECT", "System"}, {"CM1N", "x"}});
    Change(other, "178 COMMENT", {{"SECT", "Member 3"}, {"CM1N", "おすすめ"}});
    EXPECT_THAT(other.AskRecords("171 OSUSUME"), ElementsAre(HasValue("CM1A", school.Member(30102).name.Utf8())));
    EXPECT_THAT(Names(), ElementsAre(ownName, Sjis("山"), Sjis("海")));

    ProtocolClient teacher = school.Login(kit::kTeacher);
    Change(owner, "175 CHANGE", {{"SECT", "Member 2"}, {"NAME", "丘"}, {"JH1N", ""}});
    Change(teacher, "176 DELETE", {{"SECT", "Member 3"}});
    Start();
    EXPECT_THAT(Names(), ElementsAre(ownName, Sjis("丘")));
    EXPECT_THAT(Names("177 KEYS"), IsEmpty());
    EXPECT_EQ(Profile(school.Programs() / "MINNAADR.INI").Get("System", "Count"), "3");
    EXPECT_THAT(TakeSent(), IsEmpty());
}

TEST_F(AddressBook, IsTidiedAtStartUp) {
    const Profile file(
        school.Put(school.Programs() / "MINNAADR.INI",
                   "[System]\nCount=3\n[Member 1]\nSchoolName=double\nEmail=MIDORI@school.example\n"
                   "[Member 2]\nEmail=nameless\n[Member 3]\nSchoolName=far\nSchoolTel=0999l\nOwnerID=42\n"));
    school.SetSystem("Postman", "MinnaAddress", "0");
    Start();
    EXPECT_THAT(Names(), ElementsAre(ownName));
    EXPECT_THAT(file.Read()->Sections(), ElementsAre(Sjis("System"), Sjis("Member 3"), Sjis("Member 4")));
    EXPECT_EQ(file.Get("Member 3", "SchoolTel") + " " + file.Get("Member 3", "OwnerID"), "0999 000042");
}

TEST_F(AddressBook, IsNotWrittenAgainByAStartThatChangesNothing) {
    Start();
    const std::filesystem::path file = (school.Programs() / "MINNAADR.INI").Native();
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const Bytes bytes = *ReadFile(Path::FromUtf8(file));
    Start();
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(*ReadFile(Path::FromUtf8(file)), bytes);
    EXPECT_THAT(Names(), ElementsAre(ownName));
}

TEST_F(AddressBook, OfAUserKeepsItsNumbers) {
    Start();
    ProtocolClient pupil = school.Login(kit::kPupil);
    for (const Sjis& name : {Sjis("一"), Sjis("二")}) {
        Change(pupil, "851 JIBUN_ADD", {{"NAME", name}, {"MAIL", "a@b.example"}});
    }
    Change(pupil, "853 JIBUN_DELETE", {{"SECT", "Member 1"}});
    Change(pupil, "853 JIBUN_DELETE", {{"SECT", "SYSTEM"}});
    Change(pupil, "852 JIBUN_REPLACE", {{"SECT", "Member 2"}, {"MEMO", "メモ"}});
    pupil.Logout();
    EXPECT_THAT(school.Login(kit::kPupil).AskRecords("850 JIBUN_LIST"),
                ElementsAre(AllOf(HasValue("SECT", "Member 2"), HasValue("NAME", "二"), HasValue("MEMO", "メモ"),
                                  HasValue("PREF", "その他"))));
}

TEST_F(AddressBook, TellsTheDirectoryServiceOfThisSchool) {
    school.SetSystem("Internet", "DirectoryAddAddress", "add@directory.example");
    school.SetSystem("Internet", "Former_Address", "old@school.example");
    Start();
    EXPECT_THAT(TakeSent(),
                ElementsAre(AllOf(HasValue("FORD", "old@school.example"), HasValue("TOXI", "add@directory.example"))));

    ProtocolClient teacher = school.Login(kit::kTeacher);
    Change(teacher, "175 CHANGE", {{"SECT", "Member 1"}, {"MAIL", "wrong"}, {"CM1N", "local"}});
    const TaggedRecord announced = TakeSent().at(0);
    EXPECT_THAT(announced, AllOf(HasValue("TOXI", "all@directory.example"), HasValue("MAIL", "midori@school.example"),
                                 HasValue("JH2K", ""), Not(HasValue("CM1N", "local"))));

    TaggedRecord bounced = announced;
    bounced["FRMX"] = "mailer-daemon@provider.example";
    bounced["TOXI"] = "midori@school.example";
    Import(bounced);
    EXPECT_THAT(TakeSent(), ElementsAre(HasValue("TOXI", "last@directory.example")));

    // No delete address is configured, so leaving writes nothing.
    for (const auto& [participation, mails] : {std::pair("2", 0U), {"0", 0U}, {"1", 1U}}) {
        school.SetSystem("Postman", "MinnaAddress", Sjis::FromUtf8(participation));
        teacher.Send("180 SetMinnaAddress");
        teacher.Settle();
        EXPECT_EQ(TakeSent().size(), mails) << participation;
    }
}

TEST_F(AddressBook, TakesRecordsOfSelectedSchoolsFromTrustedSendersOnly) {
    school.SetSystem("Postman", "MinnaAddress", "2");
    school.SetSystem("Postman", "MinnaSelect", "10000");
    Start();
    int tel = 100;
    for (const Sjis& sender : {Sjis(""), Sjis("a@notdirectory.example"), Sjis("a@relay.example"), Sjis("example")}) {
        Import(SchoolRecord("untrusted", Sjis::Number(++tel), sender));
    }
    TaggedRecord unselected = SchoolRecord("unselected", "200", "a@directory.example");
    unselected["ATTR"] = "2";
    Import(unselected);
    Import(SchoolRecord("first name", "300", "Dir <a@DIRECTORY.example>"));
    Import(SchoolRecord("far", "300", "a@east.relay.example"));
    EXPECT_THAT(Names(), ElementsAre(ownName, Sjis("far")));
    EXPECT_THAT(TakeSent(), IsEmpty());
}

TEST_F(AddressBook, ObeysControlMailOfTheDirectoryService) {
    school.SetSystem("Internet", "KURALDS1", "old@directory.example");
    Start();
    TaggedRecord control = {{"INET", "5"},
                            {"MNA1", "new@directory.example"},
                            {"MNDA", ""},
                            {"MN01", *SchoolRecord("far", "300", "a@directory.example").Build()}};
    Import(control);
    EXPECT_THAT(Names(), SizeIs(1));

    control["SNDX"] = "admin@directory.example";
    Import(control);
    EXPECT_THAT(Names(), SizeIs(2));
    EXPECT_FALSE(school.System().Read()->Find("Internet", "KURALDS1"));
    EXPECT_THAT(TakeSent(),
                ElementsAre(AllOf(HasValue("TOXI", "new@directory.example"), HasValue("NAME", "みどり小学校"))));
}

TEST_F(AddressBook, AnnouncesThisSchoolMonthlyAndForgetsSilentOnes) {
    school.SetSystem("Postman", "InternetAccessMode", "1");
    Start();
    Import(SchoolRecord("far", "300", "a@directory.example"));
    const std::tuple<int, std::size_t, std::size_t> nights[] = {{0, 1, 2}, {27, 0, 2}, {1, 1, 2}, {32, 1, 1}};
    for (const auto& [days, announcements, members] : nights) {
        AdvanceDays(days);
        Start();
        EXPECT_EQ(TakeSent().size(), announcements) << days;
        EXPECT_EQ(Names().size(), members) << days;
    }
}

}  // namespace
}  // namespace kuralim::server
