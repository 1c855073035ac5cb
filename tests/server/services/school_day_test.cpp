
#include "base/side_job.h"
#include "kit/waiting.h"
#include "served_school.h"

namespace kuralim::server {
namespace {

using namespace testing;
using kit::ProtocolClient;

using SchoolDay = ServedSchool;

TEST_F(SchoolDay, TheNightPurgesWhatIsRemovedOrOld) {
    school.SetSystem("BBS", "HoldDates", "10");
    school.SetSystem("Mail", "HoldDates", "10");
    ASSERT_TRUE(Profile(BoardFile(school.KuralimPath(), "B0005")).Set("BBS2", "Hozon", "On"));
    Start();
    {
        ProtocolClient pupil = school.Login(kit::kPupil);
        pupil.Post("３年１組", {}, {});
        for (const Sjis& title : {Sjis("old"), Sjis("recent"), Sjis("removed")}) {
            pupil.Post("全校", {{"TITL", title}}, {});
            pupil.SendMail({{"TOB ", "30101"}, {"TITL", title}}, {});
            AdvanceDays(1);
        }
        pupil.Require("250 BBS-DELETE 全校 B0000003");
        pupil.Require("150 MAIL-DELETE R0000003");
    }
    AdvanceDays(7);
    Start();

    ProtocolClient pupil = school.Login(kit::kPupil);
    EXPECT_THAT(Values(pupil.AskRecords("210 BBS-TOPIC 全校 0"), "TITL"), ElementsAre(Sjis("recent")));
    EXPECT_THAT(Values(pupil.AskRecords("110 MAIL-LIST"), "TITL"), ElementsAre(Sjis("recent")));
    EXPECT_THAT(pupil.AskFrames("140 MAIL-STATUS"), SizeIs(2));
    EXPECT_THAT(pupil.AskFrames("210 BBS-TOPIC ３年１組 0"), SizeIs(1));
    EXPECT_THAT(ListFiles(school.NetworkPath() / "BBS/B0001"), SizeIs(1));
    EXPECT_THAT(ListFiles(ListSubfolders(school.NetworkPath() / "MAIL").at(0).path), SizeIs(1));
}

// Also the test to run under ThreadSanitizer.
TEST_F(SchoolDay, FortyMixedSessionsLoseNothingBesideImportsResetsAndMaintenance) {
    constexpr int kImports = 10;
    school.SetSystem("System", "DeleteTime", "9:31");
    clock.Advance(std::chrono::seconds(59));
    Start();
    // A pass runs only while nobody is logged in; the clock stands still, so one is due every second.
    ASSERT_TRUE(kit::WaitUntil([&] {
        RunImport();
        return school.EventLog().After("\"DBPACK\",\"End\"").Contains("\"DBPACK\",\"End\"");
    }));
    const auto work = [this](int seat) {
        for (int round = 0; round < 2; ++round) {
            ProtocolClient pupil = school.Login(kit::kPupil + seat);
            pupil.Post("全校", {}, AsBytes("post"));
            pupil.SendMail({{"TOB ", Sjis::Number(kit::kPupil + (seat ^ 1))}}, AsBytes("mail"));
            pupil.AskFrames("230 READ 全校 B0000001");
            pupil.Require("280 BBS_EGG 全校 B0000001 1");
            for (const TaggedRecord& mail : pupil.AskRecords("110 MAIL-LIST")) {
                pupil.AskFrames("130 MAIL-RECIVE " + mail.Get("FILE"));
            }
            pupil.Require("174 ADD HEADNAME001x++++");
            for (const char* list : {"203 BOARDS", "179 BOOK", "046 USERS", "021 ROSTER", "300 DATABASES"}) {
                pupil.AskFrames(Sjis::FromUtf8(list));
            }
        }
    };
    std::vector<SideJob<void>> pupils;
    for (int seat = 0; seat < kit::kClassSize; ++seat) {
        pupils.emplace_back([&work, seat] { work(seat); });
    }
    for (int mail = 0; mail < kImports; ++mail) {
        Import({{"INET", "1"}, {"MAIL", mail % 2 == 0 ? Sjis("30101") : Sjis("everyone")}});
        school.Connect().Ask("005 RESETFILE");
    }
    for (auto& pupil : pupils) {
        pupil.Take();
    }

    ProtocolClient teacher = school.Login(kit::kTeacher);
    const std::vector<TaggedRecord> posts = teacher.AskRecords("210 BBS-TOPIC 全校 0");
    ASSERT_THAT(posts, SizeIs(80 + kImports / 2));
    EXPECT_THAT(posts[0], HasValue("CNT1", "40"));
    EXPECT_FALSE(posts[0].HasTag("EGG1"));
    EXPECT_THAT(teacher.AskFrames("111 INBOX 30101"), SizeIs(2 + kImports / 2));
    EXPECT_THAT(teacher.AskFrames("179 BOOK"), SizeIs(81));
}

}  // namespace
}  // namespace kuralim::server
