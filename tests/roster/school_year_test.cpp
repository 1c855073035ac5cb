#include <filesystem>

#include "base/format.h"
#include "formats/board_files.h"
#include "kit/failing_disk.h"
#include "roster/core/files/class_boards.h"
#include "roster/core/files/new_school_year.h"
#include "roster/office.h"

namespace kuralim::roster {
namespace {

using testing::ElementsAre;
using testing::SizeIs;

using SchoolYearTest = Office;

TEST_F(SchoolYearTest, AnOldRosterIsMendedWhenItIsOpened) {
    Sjis members;
    for (int counter = 0; counter < 12; ++counter) {
        members += Format("U%02d0007=\"a\",%d,,05%d01\r\n", counter, counter < 2, 901 + counter);
    }
    sample.Put(school.RosterFile(), "[Member]\r\n" + members + "[TFlg]\r\nOther=1\r\n");
    ASSERT_TRUE(OpenRoster(school, {2006, 3, 1}, [](const std::vector<Sjis>& names) { return names.size() - 1; }));
    ASSERT_TRUE(OpenRoster(school, {2006, 4, 1}, {}));
    const Profile roster(school.RosterFile());
    EXPECT_EQ(school.year, 2005);
    EXPECT_EQ(roster.Get("TFlg", "Teacher"), "902");
    EXPECT_EQ(roster.Get("Count", "11"), "7");
    EXPECT_THAT(ReadMembers(school.etcFolder / "MeiboNew.04", "Member_NEW"), SizeIs(12));
}

TEST_F(SchoolYearTest, MayStartOnItsDateAndIsOverdueFromApril) {
    const std::tuple<Sjis, int, bool, bool> cases[] = {
        {"0401", 3, false, false}, {"0401", 4, true, true}, {"0301", 3, true, false}, {"0501", 4, false, false}};
    for (const auto& [firstDay, month, mayStart, isOverdue] : cases) {
        sample.SetSystem("Meibo", "ShowNewMeiboDate", firstDay);
        const NewYearState state = CheckNewYear(school, {school.year + 1, month, 1});
        EXPECT_EQ(std::pair(state.mayStart, state.isOverdue), std::pair(mayStart, isOverdue)) << firstDay << month;
    }
}

TEST_F(SchoolYearTest, TheQuestionSaysWhatBecomesOfThePostsAsTheSettingIs) {
    const Sjis backup = Format("「BBS.%02d」", school.year % 100);
    const std::tuple<std::optional<Sjis>, bool> cases[] = {
        {std::nullopt, true}, {"ON", true}, {"on", true}, {"OFF", false}, {"", false}};
    for (const auto& [setting, kept] : cases) {
        if (setting) {
            sample.SetSystem("Meibo", "BBSBackup", *setting);
        } else {
            ASSERT_TRUE(sample.System().Remove("Meibo", "BBSBackup"));
        }
        const Sjis question = NewYearQuestion(school);
        EXPECT_TRUE(question.StartsWith(Format("%d年度の名簿を作成します。", school.year + 1)))
            << setting.value_or("none");
        EXPECT_TRUE(question.EndsWith("実行しますか？"));
        EXPECT_EQ(question.Contains(backup), kept) << setting.value_or("none");
        EXPECT_EQ(question.Contains("内容は削除されます。"), !kept) << setting.value_or("none");
        EXPECT_FALSE(question.Contains("データベース化"));
        EXPECT_EQ(BacksUpBoards(school), kept) << setting.value_or("none");
        EXPECT_FALSE(question.Contains("前の年度")) << setting.value_or("none");
    }

    // The backup of the year before goes in either case.
    const Sjis older = Format("前の年度の「BBS.%02d」は削除されます。", (school.year - 1) % 100);
    ASSERT_TRUE(MakeFolders(school.networkPath / Format("BBS.%02d", (school.year - 1) % 100)));
    for (const Sjis& setting : {Sjis("ON"), Sjis("OFF")}) {
        sample.SetSystem("Meibo", "BBSBackup", setting);
        EXPECT_TRUE(NewYearQuestion(school).Contains(older)) << setting;
    }
}

TEST_F(SchoolYearTest, PupilsKeepTheirDataAndOnlyThoseWhoLeftLoseIt) {
    const Path kept[] = {sample.Put(sample.NoteFolder(30101) / "C0000001.NTD", "note"),
                         sample.Put(sample.HomePath() / "Utilities/x", "x"),
                         sample.Put(sample.Root() / "outside/x", "x"),
                         sample.Put(BoardFile(school.kuralimPath, "B0002"), "teachers"),
                         sample.Put(BoardFile(school.kuralimPath, "B0003"), "internet")};
    const Path gone[] = {sample.Put(sample.HomePath() / "U000001/x", "x"),
                         sample.Put(sample.NoteDataPath() / "U000001/x", "x"),
                         sample.Put(school.kuralimPath / "MAIL/U000001.INI", "x"),
                         sample.Put(school.networkPath / "MAIL/M000001/x", "x"),
                         sample.Put(BoardNoteFolder(school.networkPath, "B0001") / "post", "post")};
    ASSERT_TRUE(MakeLink(sample.HomePath() / "U000001/link", sample.Root() / "outside"));
    const Profile directory(BoardDirectoryFile(school.kuralimPath));
    ASSERT_TRUE(directory.Set("Group 3", "MailList", "list@example.org"));
    sample.Put(BoardFile(school.kuralimPath, "B0001"), "[BBS2]\r\nHozon=30\r\nBBS0000001=x\r\n");
    const Profile book(sample.Put(sample.HomeFolder(30101) / "JIBUNADR.INI",
                                  "[System]\r\nCount=1\r\n[Member 1]\r\nSchool=1\r\nMemo=2年3組4番 山田\r\n"));
    sample.SetSystem("Meibo", "BBSBackup", "on");
    const Sjis backup = Format("BBS.%02d", school.year % 100);

    ASSERT_EQ(TurnOverSchoolYear(school, now), NewYearResult::Done);
    EXPECT_THAT(kept, testing::Each(testing::Truly(Exists)));
    EXPECT_THAT(gone, testing::Each(testing::Not(testing::Truly(Exists))));
    EXPECT_EQ(*ReadText(kept[4]), "internet");
    EXPECT_EQ(*ReadText(BoardFile(school.kuralimPath, "B0001")), "[BBS2]\r\nHozon=30\r\n");
    EXPECT_TRUE(Exists(school.networkPath / backup / "B0001/post") &&
                Exists(school.kuralimPath / backup / "B0001.INI"));
    EXPECT_EQ(directory.Get("Group 1", "Update").size(), 14U);
    EXPECT_EQ(book.Get("Member 1", "Memo"), "3年 山田");
    EXPECT_THAT(ReadMembers(school.RosterFile()), SizeIs(3));
    EXPECT_THAT(ReadClassNames(school.ClassNameFile()), SizeIs(1));

    ClassRoster roster = Open(402);
    roster.SetName(7, sample.Member(30101).name);
    roster.SetName(8, "転　入生");
    ASSERT_TRUE(roster.SaveRoster(teacher));
    EXPECT_EQ(KeyAt(40207), KeyOf(30101));
    EXPECT_THAT(teacher.asked, ElementsAre("transfer 転　入生"));
}

// Without NetworkPath the notes' folders are unknown; paths below an empty one would lie in whatever folder the
// program was started from.
TEST_F(SchoolYearTest, WithoutANetworkPathNoFolderBesideTheProgramIsTouched) {
    ASSERT_TRUE(sample.System().Remove("System", "NetworkPath"));
    school = School::Locate(sample.Programs());
    ASSERT_TRUE(OpenRoster(school, now, {}));
    ASSERT_TRUE(school.networkPath.empty());
    const kit::ScratchFolder started;
    const Path kept[] = {started.Put(BoardNoteFolder({}, "B0001") / "post", "post"),
                         started.Put(Path(Format("BBS.%02d", (school.year - 1) % 100)) / "x", "x"),
                         started.Put(Path(Format("BBS.%02d", school.year % 100)) / "x", "x"),
                         started.Put(Path("MAIL/M000001/x"), "x")};
    sample.Put(BoardFile(school.kuralimPath, "B0001"), "[BBS2]\r\nHozon=30\r\nBBS0000001=x\r\n");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(started.Root().Utf8());
    EXPECT_FALSE(NewYearQuestion(school).Contains("前の年度"));
    // Kept, and then removed.
    for (const Sjis& setting : {Sjis("ON"), Sjis("OFF")}) {
        sample.SetSystem("Meibo", "BBSBackup", setting);
        TurnOverSchoolYear(school, now);
    }
    std::filesystem::current_path(before);
    for (const Path& each : kept) {
        EXPECT_TRUE(Exists(each)) << each;
    }
}

TEST_F(SchoolYearTest, NothingIsRemovedUntilTheCopiesAndTheNewRosterAreWritten) {
    const Sjis roster = *ReadText(school.RosterFile());
    const Path post = sample.Put(BoardNoteFolder(school.networkPath, "B0001") / "post", "post");
    const int year = school.year;
    for (int step = 0; school.year == year; ++step) {
        ASSERT_EQ(*ReadText(school.RosterFile()), roster);
        ASSERT_TRUE(Exists(post));
        const kit::FailingDisk disk({.after = step});
        EXPECT_EQ(TurnOverSchoolYear(school, now), NewYearResult::CannotWrite);
    }
    EXPECT_EQ(*ReadText(school.YearlyFile("Meibo", year)), roster);
}

TEST_F(SchoolYearTest, AnAddressBookThatCannotBeWrittenIsReported) {
    const Sjis memo = "[System]\r\nCount=1\r\n[Member 1]\r\nSchool=1\r\nMemo=2年3組4番 山田\r\n";
    const Path book = sample.Put(sample.HomeFolder(kit::kTeacher) / "JIBUNADR.INI", memo);
    const int year = school.year;
    const kit::FailingDisk disk({.within = "JIBUNADR"});
    EXPECT_EQ(TurnOverSchoolYear(school, now), NewYearResult::CannotWrite);
    EXPECT_TRUE(disk.Struck());
    EXPECT_EQ(school.year, year + 1);
    EXPECT_EQ(*ReadText(book), memo);
}

TEST_F(SchoolYearTest, WithoutTheDataFolderNoFolderIsTouched) {
    const Path kept[] = {sample.Put(sample.HomePath() / "U000001/x", "x"),
                         sample.Put(BoardNoteFolder(school.networkPath, "B0001") / "post", "post")};
    sample.SetSystem("System", "KuralimPath", "");
    School bare = School::Locate(sample.Programs());
    bare.year = school.year;
    EXPECT_TRUE(bare.homePath.empty() && bare.networkPath.empty());
    ASSERT_EQ(TurnOverSchoolYear(bare, now), NewYearResult::Done);
    EXPECT_THAT(kept, testing::Each(testing::Truly(Exists)));
}

TEST_F(SchoolYearTest, IsNotEndedASecondTimeFromAnotherPc) {
    const Path note = sample.Put(sample.NoteFolder(30101) / "C0000001.NTD", "note");
    School other = school;
    ASSERT_EQ(TurnOverSchoolYear(school, now), NewYearResult::Done);
    const Sjis lastYear = *ReadText(school.YearlyFile("Meibo", other.year));

    EXPECT_EQ(TurnOverSchoolYear(other, now), NewYearResult::CannotRead);
    EXPECT_TRUE(Exists(note));
    EXPECT_EQ(*ReadText(school.YearlyFile("Meibo", school.year - 1)), lastYear);
}

TEST_F(SchoolYearTest, AClassFilledOnAnotherPcSurvivesLeavingItsEmptyRoster) {
    const ClassRoster idle = Open(201);
    ClassRoster filled = Open(201);
    filled.SetName(1, "山田　花子");
    ASSERT_TRUE(filled.SaveRoster(teacher) && idle.Abandon());
    EXPECT_EQ(Open(201).ClassName(), "２年１組");
}

TEST(AddressBookMemo, LosesItsGradeAfterTheHighest) {
    EXPECT_EQ(PromoteMemo("6年1組2番 山田", 1), "山田");
    EXPECT_EQ(PromoteMemo("3年1組2番 山田", 2), "山田");
    EXPECT_EQ(PromoteMemo("4年1組2番 山田", 2), "4年1組2番 山田");
    EXPECT_EQ(PromoteMemo("3年 山田", 1), "3年 山田");
}

}  // namespace
}  // namespace kuralim::roster
