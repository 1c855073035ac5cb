#include <sys/stat.h>

#include "base/format.h"
#include "formats/board_files.h"
#include "kit/failing_disk.h"
#include "roster/core/editing/exchange.h"
#include "roster/core/editing/name_replacement.h"
#include "roster/core/editing/names.h"
#include "roster/core/files/new_school_year.h"
#include "roster/office.h"

namespace kuralim::roster {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

using ClassRosterTest = Office;

TEST(MemberName, IsStoredWithOneFullWidthBlank) {
    const std::pair<Sjis, Sjis> cases[] = {{" 山田 　花子　", "山田　花子"},
                                           {"\"a,b\"", "ab"},
                                           {"佐藤先生", "佐藤　先生"},
                                           {"先生", "先生"},
                                           {"aあいうえおかきくけこ", "aあいうえおかきくけ"}};
    for (const auto& [typed, stored] : cases) {
        EXPECT_EQ(NormalizeMemberName(typed), stored);
    }
}

TEST(RosterImport, ReadsEveryCsvLayoutAndPlainLists) {
    const Sjis files[] = {
        "番号,名前,ログイン名,管理番号\r\n1,山田 太郎,x,\"別:9\n1年2組:5\"\r\n",
        "題\r\n\r\n\"グループ\",\"番号\",\"名前\",\"ログイン名\",\"管理番号\"\r\n1年2組,5,\"山田 "
        "太郎\"x,,\r\n1年2組,6,短い,\r\n",
        "種類,クラス,番号,名前,ログイン名,管理番号,備考\n児童,1年2組,5,山田 太郎,,,\n児童,1年2組,100,外,,\n",
        "種類,グループ,番号,名前,ログイン名,管理番号\r\n,1年2組,5,山田 太郎,,\r\n",
        "番号,名前,管理番号,クラス\r\n5,山田 太郎,7,\r\n6,なし,,\r\n"};
    for (const Sjis& text : files) {
        const std::optional<CsvRoster> csv = CsvRoster::Parse(text);
        ASSERT_TRUE(csv) << text;
        const std::vector<Sjis> preview = PreviewOfSeats(csv->SeatsOf(csv->ClassLabels().at(0)));
        EXPECT_THAT(std::vector(preview.begin() + 3, preview.begin() + 6), ElementsAre(" 4", " 5 山田　太郎", " 6"))
            << text;
    }
    EXPECT_FALSE(CsvRoster::Parse("山田,abc\r\n"));

    std::vector<Sjis> marks;
    for (const Seat& seat : ReadSeatList("a,abc,x\r\nb\r\n\r\n\"c,d\"\t漢\r\ne,123456789012345\r\n")) {
        marks.push_back(seat.CellText().Replaced(" ", "") + seat.password);
    }
    EXPECT_THAT(marks, ElementsAre("a*abc", "b?", "", "c,d?", "e?"));
}

TEST_F(ClassRosterTest, ANewClassGetsUsersPasswordsAndOneBoard) {
    for (int time = 0; time < 2; ++time) {
        ASSERT_TRUE(DeleteClasses(school, ClassRange::Of(203)));
        ClassRoster roster = Open(203);
        roster.SetName(5, "山田 花子");
        roster.SetPassword(5, "abc");
        ASSERT_TRUE(roster.SaveRoster(teacher));
    }
    const Sjis key = Format("U%02d0001", (school.year - 1) % 100);
    EXPECT_EQ(Profile(school.RosterFile()).Get("Member", key),
              Format("\"山田　花子\",0,,%02d20305", school.year % 100));
    EXPECT_EQ(*ReadText(school.homePath / key / "PASSWORD.TXT"), "[Config]\r\nPassWord=MjZhYmMAAAAA\r\n");
    EXPECT_EQ(Open(203).ClassName(), "２年３組");
    const Profile boards(BoardDirectoryFile(school.kuralimPath));
    EXPECT_EQ(boards.Get("System", "GroupCount"), "7");
    EXPECT_EQ(boards.Get("Group 7", "Member1"), "B20300-B20399");
    EXPECT_THAT(teacher.asked, IsEmpty());
}

unsigned ModeOf(const Path& path) {
    struct stat about {};
    return ::stat(path.Native().c_str(), &about) == 0 ? about.st_mode & 07777 : 0;
}

// Any account on the server PC may reach the programs folder; the roster and the passwords are the group's alone,
// even where the umask lets others read what is made, as the command kuralim sets it.
TEST_F(ClassRosterTest, WhatItMakesOnlyTheSchoolsGroupReads) {
    const int year = school.year;
    const mode_t umask = ::umask(002);
    ASSERT_TRUE(RemoveFile(school.ClassNameFile()));
    ClassRoster roster = Open(203);
    roster.SetName(5, "山田 花子");
    roster.SetPassword(5, "abc");
    ASSERT_TRUE(roster.SaveRoster(teacher));
    const Path home = school.homePath / Format("U%02d0001", (year - 1) % 100);
    EXPECT_EQ(Format("%o", ModeOf(home)), "2770");
    std::map<Path, unsigned> made;
    for (const Path& file : {home / "PASSWORD.TXT", school.ClassNameFile()}) {
        made[file] = ModeOf(file);
    }
    // The copies of the year that ends.
    ASSERT_EQ(TurnOverSchoolYear(school, now), NewYearResult::Done);
    ::umask(umask);
    for (const Path& file : {school.YearlyFile("Meibo", year), school.YearlyFile("Clasname", year)}) {
        made[file] = ModeOf(file);
    }
    for (const auto& [file, mode] : made) {
        EXPECT_EQ(Format("%o", mode), "660") << file.Utf8();
    }
}

// A school whose roster is gone gets a new one at the start, which is the group's alone as well.
TEST_F(ClassRosterTest, ARosterMadeAtTheStartOnlyTheSchoolsGroupReads) {
    ASSERT_TRUE(RemoveFile(school.RosterFile()));
    const mode_t umask = ::umask(002);
    const Status opened = OpenRoster(school, now, {});
    ::umask(umask);
    ASSERT_TRUE(opened);
    EXPECT_EQ(Format("%o", ModeOf(school.RosterFile())), "660");
}

TEST_F(ClassRosterTest, EverybodyKeepsIdAndPasswordThroughAnImportAnInsertAndADeletion) {
    sample.SetPassword(10101, "first");
    ClassRoster roster = Open(101);
    const std::vector<Sjis> names = ExportText(roster).Lines();
    roster.Import(ReadSeatList(Join({names[4], names[0] + ",パスワード", names[1], names[2], names[3]}, "\r\n")));
    ASSERT_TRUE(roster.Insert({1}));
    roster.SetName(1, "新　入生");
    roster.Delete({4});
    ASSERT_TRUE(roster.SaveRoster(teacher));

    EXPECT_THAT(teacher.asked, IsEmpty());
    EXPECT_THAT((std::vector{KeyAt(10102), KeyAt(10103), KeyAt(10104), KeyAt(10105), KeyAt(10106)}),
                ElementsAre(KeyOf(10105), KeyOf(10101), KeyOf(10103), KeyOf(10104), ""));
    EXPECT_EQ(KeyAt(10101), Format("U%02d0011", school.year % 100));
    EXPECT_EQ(school.ReadPassword(KeyOf(10101)), "first");
    EXPECT_FALSE(RosterFiles::Load(school)->current.Find(KeyOf(10102)));
}

// A PASSWORD.TXT that cannot be read may hold a password, as the server takes it: the seat shows none entered, and
// saving leaves the file alone.
TEST_F(ClassRosterTest, APasswordFileThatCannotBeReadIsShownAsNoneEnteredAndLeftAlone) {
    sample.SetPassword(10101, "first");
    const Path file = school.homePath / KeyOf(10101) / "PASSWORD.TXT";
    ASSERT_TRUE(RemoveFile(file) && MakeFolders(file));
    ClassRoster roster = Open(101);
    EXPECT_TRUE(roster.At(1).passwordPending);
    EXPECT_THAT(roster.At(1).CellText().Utf8(), testing::EndsWith("?"));
    roster.SetName(2, "改　名");
    ASSERT_TRUE(roster.SaveRoster(teacher));
    EXPECT_TRUE(IsFolder(file));
    EXPECT_EQ(school.ReadPassword(KeyOf(10101)), std::nullopt);
}

// A teacher without a password gets in only on the server's own PC, so every new teacher is given one here.
TEST_F(ClassRosterTest, ANewTeacherIsNotSavedWithoutAPassword) {
    ClassRoster teachers = Open(909);
    ASSERT_TRUE(teachers.IsTeacherClass());
    EXPECT_EQ(teachers.SeatNeedingPassword(), 0) << "those kept as they were may have none";
    teachers.SetName(10, "新任 先生");
    EXPECT_EQ(teachers.SeatNeedingPassword(), 10);
    EXPECT_FALSE(teachers.SaveRoster(teacher));
    EXPECT_EQ(KeyAt(90910), "");
    teachers.SetPassword(10, "sensei");
    EXPECT_EQ(teachers.SeatNeedingPassword(), 0);
    ASSERT_TRUE(teachers.SaveRoster(teacher));
    EXPECT_EQ(school.ReadPassword(KeyAt(90910)), "sensei");

    ClassRoster again = Open(909);
    again.SetPassword(10, "");
    EXPECT_EQ(again.SeatNeedingPassword(), 10) << "nor is a teacher's password emptied";
    ClassRoster pupils = Open(101);
    pupils.SetName(10, "新入 生");
    EXPECT_EQ(pupils.SeatNeedingPassword(), 0);
}

TEST_F(ClassRosterTest, AsksOnlyWhereANameCouldMeanTwoPeople) {
    ClassRoster roster = Open(101);
    roster.SetName(1, "改　名");
    roster.SetPassword(2, "new");
    roster.SetName(6, sample.Member(10201).name);
    teacher.agrees = true;
    ASSERT_TRUE(roster.SaveRoster(teacher));
    EXPECT_THAT(teacher.asked, ElementsAre("rename 改　名", "namesake " + sample.Member(10201).name));
    EXPECT_THAT((std::vector{KeyAt(10101), KeyAt(10102), KeyAt(10106), KeyAt(10201)}),
                ElementsAre(KeyOf(10101), KeyOf(10102), KeyOf(10201), ""));
    EXPECT_EQ(school.ReadPassword(KeyOf(10102)), "new");
}

TEST_F(ClassRosterTest, NobodyIsPushedPastTheLastSeat) {
    ClassRoster roster = Open(101);
    roster.SetName(98, "最後");
    EXPECT_FALSE(roster.Paste(1, ReadPastedSeats("a\nb\n")));
    EXPECT_TRUE(roster.Insert({1}));
    EXPECT_FALSE(roster.Insert({99}));
    EXPECT_EQ(roster.At(99).name, "最後");
}

TEST_F(ClassRosterTest, AFailedSaveCanBeRepeatedAndCreatesNobodyTwice) {
    const std::size_t before = ReadMembers(school.RosterFile()).size();
    ClassRoster roster = Open(203);
    roster.SetName(1, "一　郎");
    roster.SetName(2, "二　郎");
    roster.SetPassword(2, "abc");
    int failures = 0;
    for (bool saved = false; !saved; ++failures) {
        const kit::FailingDisk disk({.after = failures % 6});
        saved = roster.SaveRoster(teacher).Ok();
        EXPECT_NE(saved, disk.Struck());
        ASSERT_LT(failures, 100);
    }
    EXPECT_GT(failures, 4);
    EXPECT_THAT(ReadMembers(school.RosterFile()), SizeIs(before + 2));
    EXPECT_THAT(RosterFiles::Load(school)->newcomers.Members(), SizeIs(before + 2));
    EXPECT_EQ(Open(203).At(2).password, "abc");
}

TEST_F(ClassRosterTest, ThereIsOneTeacherClassAndNoClassWithoutMembers) {
    ClassRoster roster = Open(901);
    EXPECT_EQ(roster.Rename("職員", true), ClassRoster::NamingResult::OtherTeacherClass);
    EXPECT_EQ(Open(909).Rename("先生", false), ClassRoster::NamingResult::Done);
    EXPECT_EQ(roster.Rename("職員", true), ClassRoster::NamingResult::Done);
    EXPECT_TRUE(Open(901).IsTeacherClass());
    ASSERT_TRUE(roster.Abandon());
    EXPECT_EQ(Open(901).ClassName(), "");
    EXPECT_EQ(Profile(school.RosterFile()).Get("TFlg", "Teacher", "none"), "");
}

TEST_F(ClassRosterTest, KanaNamesAreReplacedInAllThreeRosters) {
    ClassRoster roster = Open(203);
    roster.SetName(1, "やまだ たろう");
    roster.SetName(2, "やまだたろう");
    ASSERT_TRUE(roster.SaveRoster(teacher));
    ASSERT_TRUE(CopyFile(school.RosterFile(), school.YearlyFile("Meibo", school.year - 1)));

    int questions = 0;
    const auto chooseLast = [&](const Sjis&, const std::vector<Sjis>& names) { return ++questions, names.size() - 1; };
    const std::vector<NamePair> pairs =
        ReadNamePairs("やまだ　たろう , 山田 太郎\r\n\"やまだたろう\"\t山田　多朗\r\nなし\r\n");
    ASSERT_TRUE(ApplyNamePairs(school, ClassRange::Of(203), pairs, chooseLast));
    EXPECT_EQ(questions, 1);
    const RosterFiles files = *RosterFiles::Load(school);
    for (const MemberFile* file : {&files.current, &files.lastYear, &files.newcomers}) {
        EXPECT_EQ(file->Find(KeyAt(20301))->name, "山田　太郎");
        EXPECT_EQ(file->Find(KeyAt(20302))->name, "山田　多朗");
    }
}

}  // namespace
}  // namespace kuralim::roster
