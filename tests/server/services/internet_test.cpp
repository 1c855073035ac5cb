#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "base/disk_seam.h"
#include "formats/roster_file.h"
#include "kit/failing_disk.h"
#include "kit/failing_memory.h"
#include "kit/run_of_its_own.h"
#include "kit/waiting.h"
#include "served_school.h"
#include "server/services/internet/subject.h"

namespace kuralim::server {
namespace {

using namespace testing;
using kit::ProtocolClient;

constexpr char kList[] = "list@schools.example";

TEST(Addresses, NameAGradeAClassOrAMember) {
    const struct {
        Sjis text;
        std::tuple<int, int, int, bool> meaning;
    } cases[] = {
        {"　１年２組３番さんへ", {1, 2, 3, false}},
        {"10203", {1, 2, 3, false}},
        {"3年", {3, -1, -1, false}},
        {"3年5番", {3, -1, -1, false}},
        {"2組1年", {-1, -1, -1, false}},
        {"102034", {-1, -1, -1, false}},
        {"先生へ", {9, 99, -1, true}},
        {"先生", {-1, -1, -1, true}},
        {"9年99組1番", {9, 99, 1, true}},
    };
    for (const auto& c : cases) {
        const auto found = class_designation::parse(c.text, 999);
        EXPECT_EQ(std::tuple(found.grade, found.schoolClass, found.number, found.teachers), c.meaning) << c.text;
    }
}

TEST(Addresses, AreFoundAmongNamesAndComments) {
    const std::pair<Sjis, Sjis> cases[] = {
        {"10203 山田　花子 東京都 あおば小 < a@b.example >", "a@b.example|10203|山田　花子|東京都|あおば小"},
        {"10203 <a@b.example>", "a@b.example|10203|||"},
        {"102034 Ann (really <c@d>) <a@b.example>", "a@b.example||||"},
        {" (Ann) a@b.example, c@d.example", "a@b.example||||"},
    };
    for (const auto& [text, fields] : cases) {
        const mail_address a = mail_address::parse(text);
        EXPECT_EQ(Join({a.address, a.code, a.name, a.prefecture, a.school}, "|"), fields);
    }
}

TEST(Subjects, LoseTheirListTag) {
    EXPECT_EQ(without_list_tag("Re: [list 12] hello", "DEFAULT"), "Re: hello");
    EXPECT_EQ(without_list_tag("[list 12]  hello [x]", "default"), "hello [x]");
    EXPECT_EQ(without_list_tag("hello [list 12]", "default"), "hello [list 12]");
    EXPECT_EQ(without_list_tag("[発表:7] a] b", "[発表:*]"), "a] b");
    EXPECT_EQ(without_list_tag("[ゾウ組] 遠足", "[*]"), "遠足");
    EXPECT_EQ(without_list_tag("Re: [ゾウ組] 遠足", "[*]"), "Re: 遠足");
    EXPECT_EQ(without_list_tag("ソフト 表", "ソ*"), "ト 表");
    EXPECT_EQ(without_list_tag("[表] 連絡", "[表]"), "連絡");
    EXPECT_EQ(header_clean_value("a\t" + Sjis::Repeat('b', 200)), "a" + Sjis::Repeat('b', 127) + " ");
}

TEST(Subjects, KeepTheirTagRulesOnALongSubject) {
    // Every split of the colons would fit these rules if the bracket were closed.
    const Sjis colons = Sjis::Repeat(':', 246);
    const struct {
        Sjis subject;
        Sjis left;
    } subjects[] = {
        {"Re: [" + colons, "Re: [" + colons},
        {"[" + colons + "::::", "[" + colons + "::::"},
        {"[" + colons + "] hello", "hello"},
        {"Re: [" + colons.Left(240) + "] hello", "Re: hello"},
    };
    const Sjis rules[] = {"[*:*:*]", "[*:*:*:*]", "[*:*:*:*:*]", "[*:*:*:*:*:*]"};
    for (const Sjis& rule : rules) {
        for (const auto& c : subjects) {
            EXPECT_EQ(without_list_tag(c.subject, rule), c.left) << rule << " " << c.subject.size();
        }
    }
}

TEST(Schedule, FindsTheNextRun) {
    const auto next = [](const Sjis& settings, const LocalTime& now) {
        const auto time = Schedule(IniText::Parse("[Postman]\n" + settings)).next_run(now.ToTime());
        return time ? LocalTime::FromTime(*time).Text("%a %H:%M:%S") : "never";
    };
    const Sjis times = "InternetAccessMode=1\nSchedule0=16:45, 7:30 12:00 25:00\nSchedule2=9\n";
    const LocalTime tuesday = {2025, 6, 10, 12, 0, 20};
    EXPECT_EQ(next(times, tuesday), "Tue 16:45:00");
    EXPECT_EQ(next(times, {2025, 6, 13, 17, 0, 0}), "Sun 09:00:00");
    EXPECT_EQ(next(times + "MailCheckMode=1\n", tuesday), "never");
    EXPECT_EQ(next("InternetAccessMode=2\nSchedule=30\n", tuesday), "Tue 12:30:20");
    EXPECT_EQ(next("InternetAccessMode=2\nSchedule=0\n", tuesday), "never");
}

class Internet : public ServedSchool {
protected:
    std::vector<TaggedRecord> Posts(const Sjis& board) {
        return school.Login(kit::kTeacher).AskRecords("210 BBS-TOPIC " + board + " 0");
    }
    std::vector<TaggedRecord> Inbox(std::int32_t classNumber) {
        return school.Login(classNumber).AskRecords("110 MAIL-LIST");
    }
    /// Starts the server a second before the gateway's time, and lets that second pass as soon as the start is over.
    void StartBeforeTheGatewayRuns(const Sjis& command) {
        school.SetSystem("Postman", "InternetAccessMode", "1");
        school.SetSystem("Postman", "MailCheckMode", "0");
        school.SetSystem("Postman", "Schedule0", "9:31");
        school.SetSystem("Postman", "Exec", command);
        clock.Advance(std::chrono::seconds(59));
        Start();
        clock.Advance(std::chrono::seconds(1));
    }

    /// A start copies this process's environment for the gateway, on the scheduler's own thread: a variable of this
    /// size is the largest block that any thread takes.
    static constexpr std::size_t kLargeVariable = std::size_t{64} << 20;

    /// Starts the server a second before a gateway's time, 9:31, with another at 9:32, and lets `firstShort` take it
    /// to the first and make its start run out of memory: it is not run then, the server serves on, and the gateway
    /// is run at 9:32, once.
    void StartsAtTheNextTimeAfterAFirstShortOfMemory(const std::function<void()>& firstShort) {
        school.SetSystem("Postman", "InternetAccessMode", "1");
        school.SetSystem("Postman", "MailCheckMode", "0");
        school.SetSystem("Postman", "Schedule0", "9:31 9:32");
        school.SetSystem("Postman", "Exec", "echo ran >> gateway.out");
        std::optional<kit::ScopedVariable> large(std::in_place, "KURALIM_TEST_LARGE", std::string(kLargeVariable, 'x'));
        clock.Advance(std::chrono::seconds(59));
        Start();
        firstShort();
        large.reset();
        EXPECT_FALSE(Exists(school.Programs() / "gateway.out"));
        EXPECT_EQ(school.Connect().AskData("003 VERSION_GET"), "6.5r46\n") << "the server serves on";

        clock.Advance(std::chrono::seconds(1));
        EXPECT_TRUE(kit::WaitUntil([&] { return Exists(school.Programs() / "gateway.out"); }));
        EXPECT_EQ(ReadText(school.Programs() / "gateway.out").ValueOr({}), "ran\n") << "run once, at the next time";
    }
};

TEST_F(Internet, TheGatewayIsRunInTheProgramFolderAtItsTime) {
    StartBeforeTheGatewayRuns("echo ran > gateway.out");
    EXPECT_TRUE(kit::WaitUntil([&] { return Exists(school.Programs() / "gateway.out"); }));
}

/// The other end of a pipe that a gateway run reads from, so that the run lasts until it is let go, also when the test
/// fails first.
class GatewayHold {
public:
    explicit GatewayHold(const Path& fifo) : m_fifo(fifo.Native()) { EXPECT_EQ(::mkfifo(m_fifo.c_str(), 0600), 0); }
    ~GatewayHold() { release(); }
    void release() const {
        const int writer = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            EXPECT_EQ(::write(writer, "\n", 1), 1);
            ::close(writer);
        }
    }

private:
    std::string m_fifo;
};

TEST_F(Internet, AResetIsOverWithoutWaitingForTheGatewayThatIsUnderWay) {
    const GatewayHold hold(school.Programs() / "go");
    StartBeforeTheGatewayRuns("echo > started; read line < go; echo > finished");
    ASSERT_TRUE(kit::WaitUntil([&] { return Exists(school.Programs() / "started"); }));

    ProtocolClient launcher = school.Connect();
    launcher.Require("004 reset");
    launcher.Require("004 go on");
    EXPECT_EQ(launcher.AskData("003 VERSION_GET"), "6.5r46\n") << "the reset is over";
    EXPECT_FALSE(Exists(school.Programs() / "finished"));
    hold.release();
    EXPECT_TRUE(kit::WaitUntil([&] { return Exists(school.Programs() / "finished"); }));
}

TEST_F(Internet, AResetWhoseScheduleCannotStartItsThreadLeavesTheServerServing) {
    if (!kit::ShortAddressSpace::kWorks) {
        GTEST_SKIP() << "a sanitizer cannot run short of address space";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto resetShort = [this] {
        StartBeforeTheGatewayRuns("echo ran >> gateway.out");
        ASSERT_TRUE(kit::WaitUntil([&] { return Exists(school.Programs() / "gateway.out"); }));
        ProtocolClient launcher = school.Connect();
        // Its session has its thread before the room goes.
        EXPECT_EQ(launcher.AskData("003 VERSION_GET"), "6.5r46\n");
        {
            const kit::NoRoomForThreads noRoom;
            launcher.Require("004 reset");
            launcher.Require("004 go on");
            EXPECT_EQ(launcher.AskData("003 VERSION_GET"), "6.5r46\n");
        }
        // The next reset with the room back takes the schedule up again.
        launcher.Require("004 reset");
        launcher.Require("004 go on");
        EXPECT_EQ(launcher.AskData("003 VERSION_GET"), "6.5r46\n");
    };
    EXPECT_EXIT((resetShort(), kit::ExitTellingFailures()), ExitedWithCode(0), "メールの転送を予定どおりに");
}

/// A gateway that finds no memory to start is told of and skipped, and the server serves on and runs it at the
/// schedule's next time.
TEST_F(Internet, AGatewayThatCannotStartForLackOfMemoryRunsAtTheNextTime) {
    if (!kit::FailingLargeAllocation::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto shortOfMemory = [this] {
        constexpr char kTold[] = "ERROR: the mail gateway could not be started: out of memory";
        StandardErrorCapture errors(school.Root() / "errors.txt");
        StartsAtTheNextTimeAfterAFirstShortOfMemory([&] {
            // The copy alone: no other thread of the server is struck, as a bound of the address space would.
            const kit::FailingLargeAllocation copyFails(kLargeVariable);
            // A second before the next time: the first is late and tried at once.
            clock.Advance(std::chrono::seconds(60));
            ASSERT_TRUE(kit::WaitUntil([&] { return !errors.LinesSoFar(kTold).empty(); }));
            EXPECT_TRUE(copyFails.Struck());
        });
        EXPECT_THAT(errors.Lines(kTold), SizeIs(1)) << "told once";
    };
    // A throw that ends the server ends its run.
    EXPECT_EXIT((shortOfMemory(), kit::ExitTellingFailures()), ExitedWithCode(0), "");
}

TEST_F(Internet, AGatewayTooShortOfMemoryEvenToTellOfItsStartRunsAtTheNextTime) {
    if (!kit::FailingLargeAllocation::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto tooShort = [this] {
        StartsAtTheNextTimeAfterAFirstShortOfMemory([&] {
            // The copy, and the next allocation of the same thread.
            const kit::FailingLargeAllocation shortOfMemory(kLargeVariable, 2);
            clock.Advance(std::chrono::seconds(60));
            ASSERT_TRUE(kit::WaitUntil([&] { return shortOfMemory.Struck(); }));
        });
    };
    // A throw that ends the server ends its run.
    EXPECT_EXIT((tooShort(), kit::ExitTellingFailures()), ExitedWithCode(0), "");
}

/// A gateway start that finds no memory, told of on a standard error that is held past the schedule's next time,
/// still runs the gateway at that time and not a day later.
TEST_F(Internet, AGatewayWhoseLackOfMemoryIsToldLateStillRunsAtTheNextTime) {
    if (!kit::FailingLargeAllocation::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto toldLate = [this] {
        school.SetSystem("Postman", "InternetAccessMode", "1");
        school.SetSystem("Postman", "MailCheckMode", "0");
        school.SetSystem("Postman", "Schedule0", "9:31 9:32");
        school.SetSystem("Postman", "Exec", "echo ran >> gateway.out");
        std::optional<kit::ScopedVariable> large(std::in_place, "KURALIM_TEST_LARGE", std::string(kLargeVariable, 'x'));
        clock.Advance(std::chrono::seconds(59));
        Start();
        // A standard error into a full pipe holds whoever writes to it until the pipe is read.
        int pipeEnds[2];
        ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
        const int kept = ::dup(STDERR_FILENO);
        ASSERT_EQ(::fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK), 0);
        const std::string filling(4096, '.');
        while (::write(pipeEnds[1], filling.data(), filling.size()) > 0) {
        }
        ASSERT_EQ(::fcntl(pipeEnds[1], F_SETFL, 0), 0);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        {
            const kit::FailingLargeAllocation copyFails(kLargeVariable);
            clock.Advance(std::chrono::seconds(60));
            const bool struck = kit::WaitUntil([&] { return copyFails.Struck(); });
            // Past 9:32 while the tell is held.
            clock.Advance(std::chrono::seconds(30));
            large.reset();
            ::dup2(kept, STDERR_FILENO);
            ::close(kept);
            ::close(pipeEnds[1]);
            std::array<char, 4096> drained{};
            while (::read(pipeEnds[0], drained.data(), drained.size()) > 0) {
            }
            ::close(pipeEnds[0]);
            ASSERT_TRUE(struck);
        }
        EXPECT_TRUE(kit::WaitUntil([&] { return Exists(school.Programs() / "gateway.out"); })) << "not run at 9:32";
    };
    // A throw that ends the server ends its run.
    EXPECT_EXIT((toldLate(), kit::ExitTellingFailures()), ExitedWithCode(0), "");
}

/// An import that runs out of memory on the server's own thread for it is told of and starts again a minute on, and
/// the server serves meanwhile; so where memory is too short even to tell of it.
TEST_F(Internet, AnImportThatRunsOutOfMemoryLeavesTheServerServing) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr char kTold[] = "ERROR: import ran out of memory; it starts again in a minute";
    const auto importShort = [&](bool isTooShortToTell) {
        // Taken by the pass that the start makes.
        SpoolSet set(school.SpoolPath() / "RECEIVE", 1);
        school.Put(set.Note(), "note");
        ASSERT_TRUE(set.Complete(*TaggedRecord{{"INET", "1"}, {"MAIL", "30101"}}.Build()));
        std::atomic<bool> threw = false;
        const std::shared_ptr<void> unguarded(nullptr, [](void*) { SetDiskGuard({}); });
        SetDiskGuard([&](DiskStep step, const std::string& path) {
            if (step == DiskStep::Create && path.find("data/MAIL/") != std::string::npos && !threw.exchange(true)) {
                if (isTooShortToTell) {
                    // The thread's next allocation, as it tells of this one, fails too.
                    static thread_local std::optional<kit::FailingAllocations> telling;
                    telling.emplace(0, 1);
                }
                throw std::bad_alloc();
            }
            return Status();
        });
        StandardErrorCapture errors(school.Root() / "errors.txt");
        Start();
        ASSERT_TRUE(kit::WaitUntil([&] { return threw.load(); }));
        if (!isTooShortToTell) {
            EXPECT_TRUE(kit::WaitUntil([&] { return !errors.LinesSoFar(kTold).empty(); }));
        }
        EXPECT_EQ(school.Connect().AskData("003 VERSION_GET"), "6.5r46\n") << "the server serves on";
        Stop();
        EXPECT_THAT(errors.Lines("ERROR: "), SizeIs(isTooShortToTell ? 0 : 1));
    };
    for (const bool isTooShortToTell : {false, true}) {
        SCOPED_TRACE(isTooShortToTell ? "too short of memory even to tell of it" : "told");
        // A throw that ends the server ends its run.
        EXPECT_EXIT((importShort(isTooShortToTell), kit::ExitTellingFailures()), ExitedWithCode(0), "");
    }
}

TEST_F(Internet, MailReachesItsPupilsOrElseTheirBoard) {
    Start();
    const SpoolSet set = Import({{"INET", "1"},
                                 {"TITL", "two"},
                                 {"TOXI", "30101 x <MIDORI@school.example>"},
                                 {"TOX2", "30102 y <elsewhere@far.example>"},
                                 {"TOX3", "10199 z <midori@school.example>"}});
    EXPECT_THAT(ListFiles(set.Base().Parent()), IsEmpty());
    EXPECT_THAT(Inbox(kit::kPupil), ElementsAre(AllOf(HasValue("TOB ", "30101"), HasValue("FILE", "R0000001"))));
    EXPECT_EQ(school.Login(kit::kPupil).AskData("130 MAIL-RECIVE R0000001"), "note");
    EXPECT_THAT(Inbox(kit::kClassmate), IsEmpty());
    EXPECT_THAT(Posts("１年１組"), ElementsAre(HasValue("TITL", "two")));

    Import({{"INET", "9"}, {"MAIL", "先生"}, {"TITL", "for\tteachers"}});
    Import({{"MAIL", "５年１組"}, {"TITL", "no such class"}});
    EXPECT_THAT(Posts("先生"), ElementsAre(HasValue("TITL", "forteachers")));
    EXPECT_THAT(Posts("全校"), ElementsAre(HasValue("TITL", "no such class")));
}

TEST_F(Internet, PupilsCanBeKeptFromInternetMail) {
    school.SetSystem("Postman", "NoInternetMail", "1");
    Start();
    Import({{"INET", "1"}, {"MAIL", "30101"}});
    EXPECT_THAT(Inbox(kit::kPupil), IsEmpty());
    EXPECT_THAT(Posts("３年１組"), SizeIs(1));
}

/// The lines of the server's standard output that name `path`.
std::vector<std::string> LinesOf(const std::string& told, const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream stream(told);
    for (std::string line; std::getline(stream, line);) {
        if (line.starts_with(path)) {
            lines.push_back(line);
        }
    }
    return lines;
}

// A set is named when it comes, and again when it gets through, not at every pass that finds it where it was.
TEST_F(Internet, ASetThatCannotBeStoredWaitsAndIsImportedOnce) {
    Start();
    std::string path;
    testing::internal::CaptureStdout();
    {
        const kit::FailingDisk disk({.within = "data/MAIL"});
        const SpoolSet waiting = Import({{"INET", "1"}, {"MAIL", "30101"}});
        EXPECT_TRUE(Exists(waiting.Marker()));
        RunImport();
        RunImport();
        EXPECT_TRUE(Exists(waiting.Marker()));
        path = waiting.Marker().Text().Utf8();
        EXPECT_THAT(LinesOf(testing::internal::GetCapturedStdout(), path), ElementsAre(path));
        testing::internal::CaptureStdout();
        RunImport();
        EXPECT_THAT(LinesOf(testing::internal::GetCapturedStdout(), path), IsEmpty());
        testing::internal::CaptureStdout();
    }
    RunImport();
    RunImport();
    EXPECT_THAT(Inbox(kit::kPupil), SizeIs(1));
    EXPECT_THAT(LinesOf(testing::internal::GetCapturedStdout(), path),
                ElementsAre(AllOf(StartsWith(path + " Retry="), EndsWith(" Done"))));

    const Sjis large = Sjis::Repeat('x', 999);
    const SpoolSet hopeless = Import({{"INET", "1"}, {"MAIL", "30101"}, {"TITL", large}, {"FRMX", large}});
    EXPECT_FALSE(Exists(hopeless.Marker()));
    EXPECT_TRUE(Exists(school.LogDir() / hopeless.Note().Leaf()));
}

TEST_F(Internet, ASetThatStaysInTheSpoolGivesNobodyASecondCopy) {
    Start();
    const TaggedRecord record = {
        {"INET", "1"}, {"TOXI", "30101 x <midori@school.example>"}, {"TOX2", "10199 y <midori@school.example>"}};
    std::optional<SpoolSet> set;
    testing::internal::CaptureStdout();
    {
        const kit::FailingDisk brokenMailbox({.within = "data/MAIL"});
        set = Import(record);
        RunImport();
    }
    EXPECT_THAT(Posts("１年１組"), SizeIs(1));
    {
        const kit::FailingDisk markerThatStays({.onlyOnce = true, .within = set->Marker().Native()});
        RunImport();
        EXPECT_TRUE(Exists(set->Marker()));
    }
    RunImport();
    EXPECT_FALSE(Exists(set->Marker()));
    // Named when it came, when it was stored and when it went; not when a pass found it where it was.
    const std::string path = set->Marker().Text().Utf8();
    EXPECT_THAT(LinesOf(testing::internal::GetCapturedStdout(), path),
                ElementsAre(path, AllOf(StartsWith(path + " Retry="), Not(EndsWith("Done"))),
                            AllOf(StartsWith(path + " Retry="), EndsWith(" Done"))));
    EXPECT_THAT(Inbox(kit::kPupil), SizeIs(1));
    EXPECT_THAT(Posts("１年１組"), SizeIs(1));
}

TEST_F(Internet, ALostCounterOverwritesNoMail) {
    Start();
    Import({{"INET", "1"}, {"MAIL", "30101"}}, "first");
    const Path mailbox = ListFiles(school.KuralimPath() / "MAIL", "U*.INI").at(0).path;
    ASSERT_TRUE(Profile(mailbox).RemoveSection("Mail2"));
    Import({{"INET", "1"}, {"MAIL", "30101"}}, "second");
    EXPECT_THAT(Inbox(kit::kPupil), SizeIs(2));
    EXPECT_EQ(school.Login(kit::kPupil).AskData("130 MAIL-RECIVE R0000001"), "first");
}

TEST_F(Internet, ABoardFollowsItsMailingList) {
    SetBoard(1, "MailList", kList);
    SetBoard(1, "DeleteSubject", "default");
    Start();
    const Sjis note = Sjis("NOTE").Fitted(300, 'x');
    Import(
        {{"INET", "1"}, {"TOXI", kList}, {"TITL", "[ml 1] やあ"}, {"FRMX", "20304 森 長野県 山の小 <a@far.example>"}},
        note);
    Import({{"INET", "1"}, {"TOXI", kList}, {"FRMX", "midori@school.example"}});
    Import({{"INET", "2"}, {"TOXI", kList}, {"SCLT", "0300000001"}, {"FRMX", "midori@school.example"}});
    Import({{"INET", "6"}, {"TOXI", kList}, {"COMM", "新しい説明"}});
    EXPECT_THAT(Posts("全校"),
                ElementsAre(AllOf(HasValue("TITL", "やあ"), HasValue("FRMB", "20304"), HasValue("SCLN", "山の小"))));
    ProtocolClient pupil = school.Login(kit::kPupil);
    EXPECT_EQ(pupil.AskData("240 GET 全校 B0000001"), note.Mid(0, 176) + Sjis("やあ").Fitted(62, '\0') + note.Mid(238));
    EXPECT_THAT(pupil.AskRecords("203 BBS-LIST").at(0), HasValue("EXPL", "新しい説明"));
}

TEST_F(Internet, AListTagIsCutByWholeCharacters) {
    SetBoard(1, "MailList", kList);
    SetBoard(1, "DeleteSubject", "[*]");
    Start();
    Import({{"INET", "1"}, {"TOXI", kList}, {"TITL", "[ゾウ組] 遠足"}, {"FRMX", "a@far.example"}});
    EXPECT_THAT(Posts("全校"), ElementsAre(HasValue("TITL", "遠足")));
}

TEST_F(Internet, ARemovalNoticeWaitsAWeekForItsPost) {
    clock.Set(SystemClock().LocalNow());
    SetBoard(1, "MailList", kList);
    Start();
    const SpoolSet early = Import({{"INET", "4"}, {"TOXI", kList}, {"MSGI", "late"}});
    const SpoolSet vain = Import({{"INET", "4"}, {"TOXI", kList}, {"MSGI", "never"}});
    Import({{"INET", "2"}, {"TOXI", kList}, {"MSGI", "late"}, {"SCLT", "0999"}});
    RunImport();
    EXPECT_THAT(Posts("全校"), IsEmpty());
    EXPECT_FALSE(Exists(early.Marker()));
    EXPECT_TRUE(Exists(vain.Marker()));

    AdvanceDays(8);
    RunImport();
    EXPECT_FALSE(Exists(vain.Marker()));
    EXPECT_TRUE(Exists(school.LogDir() / vain.Header().Leaf()));
    EXPECT_THAT(TakeSent(), IsEmpty());
}

TEST_F(Internet, HeldMailWaitsUntilItsDay) {
    Start();
    {
        ProtocolClient pupil = school.Login(kit::kPupil);
        for (TaggedRecord record : {TaggedRecord{{"TOI ", "30102"}}, TaggedRecord{{"TOB ", "39999"}},
                                    TaggedRecord{{"TOXI", "friend@far.example"}},
                                    TaggedRecord{{"TOXI", "30103 x <midori@school.example>"}}}) {
            record["SDTE"] = "20250612";
            pupil.SendMail(record, AsBytes("held"));
        }
    }
    // The nightly pass tells how many wait and how many went, and names none of them.
    const auto nightly = [&] {
        AdvanceDays(1);
        testing::internal::CaptureStdout();
        Start();
        const std::string told = testing::internal::GetCapturedStdout();
        EXPECT_THAT(told, Not(HasSubstr(".Q")));
        return told;
    };
    EXPECT_THAT(nightly(), HasSubstr("Hold=4 Released=0 Retry=0\n"));
    EXPECT_THAT(SpoolSet::List(school.SpoolPath() / "HOLD"), SizeIs(4));

    EXPECT_THAT(nightly(), HasSubstr("Hold=4 Released=4 Retry=0\n"));
    EXPECT_THAT(ListFiles(school.SpoolPath() / "HOLD"), IsEmpty());
    EXPECT_EQ(school.Login(kit::kClassmate).AskData("130 MAIL-RECIVE R0000001"), "held");
    EXPECT_THAT(Inbox(30103), SizeIs(1));
    EXPECT_THAT(TakeSent(), ElementsAre(AllOf(HasValue("TOXI", "friend@far.example"), HasValue("INET", "1"))));
    const std::vector<TaggedRecord> sent = school.Login(kit::kPupil).AskRecords("140 MAIL-STATUS");
    EXPECT_THAT(sent.at(0), AllOf(HasValue("FILE", "R0000001"), HasValue("READ", "20250612093000")));
    EXPECT_THAT(sent.at(1), HasValue("FILE", "X0000000"));
}

TEST_F(Internet, HeldMailToAMemberWhoHasLeftGoesToNobodyElse) {
    Start();
    {
        ProtocolClient pupil = school.Login(kit::kPupil);
        for (const std::int32_t seat : {kit::kSixthGrader, kit::kClassmate}) {
            pupil.SendMail({{"TOI ", Format("%05d", seat)}, {"SDTE", "20250611"}}, AsBytes("held"));
        }
    }
    // The new school year: the sixth-grader has left and a newcomer has the seat; the classmate has moved up.
    const Profile roster(school.Programs() / kRosterFileName);
    const auto seat = [&](const samples::SchoolMember& member, std::uint32_t id, std::int32_t classNumber) {
        const Sjis oldKey = UserKey(member.userId);
        RosterMember line = RosterMember::Parse(oldKey, roster.Get("Member", oldKey));
        line.key = UserKey(id);
        line.rosterNumber = line.rosterNumber / 100000 * 100000 + classNumber;
        ASSERT_TRUE(roster.Remove("Member", oldKey));
        ASSERT_TRUE(roster.Set("Member", line.key, line.Value()));
    };
    const samples::SchoolMember leaver = school.Member(kit::kSixthGrader);
    seat(leaver, leaver.userId + 5000, kit::kSixthGrader);
    seat(school.Member(kit::kClassmate), school.Member(kit::kClassmate).userId, 40102);
    AdvanceDays(1);
    Start();

    EXPECT_THAT(ListFiles(school.SpoolPath() / "HOLD"), IsEmpty());
    EXPECT_THAT(Inbox(kit::kSixthGrader), IsEmpty());
    EXPECT_THAT(ListFiles(school.NetworkPath() / "MAIL" / ("M" + UserKey(leaver.userId + 5000).Mid(1))), IsEmpty());
    EXPECT_EQ(school.Login(40102).AskData("130 MAIL-RECIVE R0000001"), "held");
    const std::vector<TaggedRecord> sent = school.Login(kit::kPupil).AskRecords("140 MAIL-STATUS");
    ASSERT_THAT(sent, SizeIs(2));
    EXPECT_THAT(sent.at(0), AllOf(HasValue("FILE", "X0000000"), HasValue("TOI ", UserKey(leaver.userId).Mid(1).Utf8()),
                                  HasValue("TON ", leaver.name.Utf8())));
    EXPECT_THAT(sent.at(1), AllOf(HasValue("FILE", "R0000001"), HasValue("TOB ", "40102")));
}

// A class's mailbox is there only once a teacher has taken the class in charge since the start: a held mail to the
// class, released at the next start before any teacher is back, waits in it all the same.
TEST_F(Internet, HeldMailToAClassReachesItsMailboxAfterARestart) {
    Start();
    {
        ProtocolClient teacher = school.Login(kit::kTeacher);
        teacher.Require("082 SETCLASS 301");
        ProtocolClient pupil = school.Login(kit::kPupil);
        pupil.SendMail({{"TOI ", "30100"}, {"SDTE", "20250611"}, {"TITL", "3年1組のみなさんへ"}}, AsBytes("held"));
    }
    AdvanceDays(1);
    Start();

    EXPECT_THAT(ListFiles(school.SpoolPath() / "HOLD"), IsEmpty());
    ProtocolClient teacher = school.Login(kit::kTeacher);
    teacher.Require("082 SETCLASS 301");
    EXPECT_THAT(teacher.AskRecords("111 LIST 30100"), ElementsAre(HasValue("TITL", "3年1組のみなさんへ")));
    EXPECT_THAT(Values(school.Login(kit::kPupil).AskRecords("140 MAIL-STATUS"), "FILE"), ElementsAre("R0000001"));
}

TEST_F(Internet, HeldMailWhoseSendersCopyCannotBeWrittenStaysHeld) {
    Start();
    {
        ProtocolClient pupil = school.Login(kit::kPupil);
        for (const TaggedRecord& record : {TaggedRecord{{"TOI ", "30102"}, {"SDTE", "20250611"}},
                                           TaggedRecord{{"TOB ", "39999"}, {"SDTE", "20250611"}}}) {
            pupil.SendMail(record, AsBytes("held"));
        }
    }
    // Only the sender has a mailbox file yet.
    const std::vector<FileInfo> mailboxes = ListFiles(school.KuralimPath() / "MAIL", "*.INI");
    ASSERT_THAT(mailboxes, SizeIs(1));
    AdvanceDays(1);
    {
        const kit::FailingDisk disk({.within = mailboxes.front().path.Native()});
        testing::internal::CaptureStdout();
        Start();
        Stop();
        EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("Hold=2 Released=0 Retry=2\n"));
        EXPECT_TRUE(disk.Struck());
    }
    EXPECT_THAT(SpoolSet::List(school.SpoolPath() / "HOLD"), SizeIs(2));
    EXPECT_THAT(ListFiles(school.KuralimPath() / "MAIL", "*.INI"), SizeIs(1));

    Start();
    EXPECT_THAT(ListFiles(school.SpoolPath() / "HOLD"), IsEmpty());
    EXPECT_THAT(Inbox(kit::kClassmate), SizeIs(1));
    EXPECT_THAT(Values(school.Login(kit::kPupil).AskRecords("140 MAIL-STATUS"), "FILE"),
                ElementsAre("R0000001", "X0000000"));
}

}  // namespace
}  // namespace kuralim::server
