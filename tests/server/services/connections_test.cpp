#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <new>
#include <span>

#include "base/disk_seam.h"
#include "formats/database_files.h"
#include "formats/roster_file.h"
#include "formats/spool_set.h"
#include "kit/failing_memory.h"
#include "kit/run_of_its_own.h"
#include "kit/waiting.h"
#include "served_school.h"

namespace kuralim::server {
namespace {

using namespace testing;
using kit::ProtocolClient;

using Connections = ServedSchool;

bool IsClosedSoon(ProtocolClient& client) {
    const auto deadline = std::chrono::steady_clock::now() + kit::kPatience;
    return client.Channel().ReceiveBefore(deadline).Error().Code() == ECONNRESET;
}

TEST_F(Connections, UnreadableLinesAreToldOnceAMinuteForEachCallerWithWhatWasHeldBack) {
    Start();
    StandardErrorCapture errors(school.Root() / "errors.txt");
    ProtocolClient stranger = school.ConnectFrom("127.0.0.2");
    ProtocolClient other = school.ConnectFrom("127.0.0.3");
    // A first line without a number ends the connection at once.
    for (ProtocolClient* client : {&stranger, &other}) {
        EXPECT_EQ(client->Ask("079 X"), "087 NO");
    }
    for (int time = 0; time < 5; ++time) {
        EXPECT_EQ(stranger.Ask(Format("sweep %d\x1b[2J", time)), "007 NO");
    }
    EXPECT_EQ(other.Ask("x"), "007 NO");
    clock.Advance(std::chrono::seconds(59));
    EXPECT_EQ(stranger.Ask("held"), "007 NO");
    clock.Advance(std::chrono::seconds(1));
    EXPECT_EQ(stranger.Ask("late"), "007 NO");
    EXPECT_THAT(errors.Lines("ERROR:???"),
                ElementsAre("ERROR:???sweep 0.[2J?[11)", "ERROR:???x?[1)", "ERROR:???late?[4) (5 held back)"));
}

TEST_F(Connections, AFileRefusedAgainAndAgainIsToldOnceAMinuteWithHowOftenSince) {
    Start();
    ProtocolClient pupil = school.Login(kit::kPupil);
    pupil.Post("全校", {{"TITL", "見てね"}}, AsBytes("note"));
    const Path note = school.NetworkPath() / "BBS/B0001/B0000001.NTD";
    ASSERT_TRUE(RemoveFile(note));
    ASSERT_TRUE(MakeLink(note, school.SystemFile()));
    StandardErrorCapture errors(school.Root() / "errors.txt");
    for (int time = 0; time < 3; ++time) {
        EXPECT_EQ(pupil.Ask("230 BBS-RECIVE 全校 B0000001"), "239 NO_BBS");
    }
    clock.Advance(std::chrono::minutes(1));
    EXPECT_EQ(pupil.Ask("230 BBS-RECIVE 全校 B0000001"), "239 NO_BBS");
    const std::string refused = note.Utf8() + " はシンボリックリンクを通るので開きません。";
    EXPECT_THAT(errors.Lines(note.Utf8()), ElementsAre(refused, refused + "（前の知らせのあと 3 回）"));
}

TEST_F(Connections, OneThatHasNotLoggedInWithinThreeMinutesEnds) {
    school.SetPassword(kit::kClassmate, "abc");
    Start();
    ProtocolClient silent = school.ConnectFrom("127.0.0.2");
    silent.Settle();
    ProtocolClient named = school.ConnectFrom("127.0.0.3");
    EXPECT_THAT(named.Ask(Format("080 LOGIN %d PC03", school.Member(kit::kClassmate).userId)).Utf8(),
                StartsWith("089 PASSWORD_PLEASE"));
    ProtocolClient pupil = school.Login(kit::kPupil);
    clock.Advance(std::chrono::minutes(2));
    ProtocolClient later = school.ConnectFrom("127.0.0.4");
    later.Settle();

    clock.Advance(std::chrono::seconds(61));
    EXPECT_TRUE(IsClosedSoon(silent));
    EXPECT_TRUE(IsClosedSoon(named)) << "a member named but not proved";
    later.Settle();
    pupil.Settle();
}

/// The server's own threads, which watch its disks, pack its databases and end silent connections, may not start.
void RefusesToStartWithoutRoomForItsThreads(const kit::School& school, const Clock& clock) {
    Host host(clock);
    const kit::NoRoomForThreads noRoom;
    EXPECT_FALSE(host.start(school.Programs()));
}

TEST_F(Connections, AServerWhoseThreadsCannotStartSaysSoAndEndsAsAFailedStart) {
    if (!kit::ShortAddressSpace::kWorks) {
        GTEST_SKIP() << "a sanitizer cannot run short of address space";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT((RefusesToStartWithoutRoomForItsThreads(school, clock), kit::ExitTellingFailures()),
                testing::ExitedWithCode(0), "メモリーが足りないため、クラリムサーバを起動できません。");
}

/// A command that runs short of memory, here a mail to a member whose mailbox has grown beyond what the server can
/// hold, ends its own session only, as a lost connection would, and is told once; the server serves the others, and
/// no mailbox is left changed or half written.
void MailsIntoAMailboxTooBigToHold(const kit::School& school) {
    constexpr std::size_t kRoom = std::size_t{1} << 30;
    constexpr off_t kMailboxSize = off_t{4} << 30;
    const Path folder = school.KuralimPath() / "MAIL";
    const Path huge = folder / (UserKey(school.Member(kit::kClassmate).userId) + ".INI");
    const auto names = [&] {
        std::vector<Sjis> found;
        for (const FileInfo& file : ListFiles(folder)) {
            found.push_back(file.name);
        }
        std::ranges::sort(found);
        return found;
    };
    const auto titles = [](ProtocolClient& client, const Sjis& command) {
        std::vector<Sjis> found;
        for (const TaggedRecord& record : client.AskRecords(command)) {
            found.push_back(record.Get("TITL"));
        }
        return found;
    };
    StandardErrorCapture capture(school.Root() / "stderr.txt");
    ManualClock clock{{2025, 6, 10, 9, 30, 0}};
    Host host(clock);
    ASSERT_TRUE(host.start(school.Programs()));
    std::thread serving([&] { host.serve(); });
    {
        ProtocolClient sender = school.Login(kit::kPupil);
        ProtocolClient other = school.Login(kit::kTeacher);
        other.SendMail({{"TOB ", Sjis::Number(kit::kPupil)}, {"TITL", "前"}}, AsBytes("note"));
        school.Put(huge, "[Mail2]\r\nMailReceive=1\r\n");
        ASSERT_EQ(::truncate(huge.Native().c_str(), kMailboxSize), 0);
        const std::vector<Sjis> namesBefore = names();
        {
            const kit::ShortAddressSpace shortOfMemory(kRoom);
            sender.Require("120 MAIL-SEND");
            sender.SendRecord({{"TOB ", Sjis::Number(kit::kClassmate)}, {"TITL", "大きすぎる"}});
            EXPECT_EQ(sender.Receive(), "030 OK\n");
            sender.SendData(AsBytes("note"));
            EXPECT_TRUE(IsClosedSoon(sender)) << "the sender's session ends";
            // The others are served meanwhile, mail and boards alike.
            other.SendMail({{"TOB ", Sjis::Number(kit::kPupil)}, {"TITL", "後"}}, AsBytes("note"));
            other.Post("全校", {{"TITL", "掲示"}}, AsBytes("note"));
            EXPECT_THAT(titles(other, "210 BBS-TOPIC 全校 0"), Contains(Sjis("掲示")));
        }
        EXPECT_EQ(names(), namesBefore) << "a file of a half-made change is left";
        struct stat about {};
        ASSERT_EQ(::stat(huge.Native().c_str(), &about), 0);
        EXPECT_EQ(about.st_size, kMailboxSize);
        ProtocolClient again = school.Login(kit::kPupil);
        EXPECT_THAT(titles(again, "110 MAIL-LIST"), ElementsAre(Sjis("前"), Sjis("後")));
        EXPECT_THAT(titles(again, "140 MAIL-STATUS"), IsEmpty()) << "no copy of a mail not sent";
    }
    // The session closes its connection before it tells why.
    EXPECT_TRUE(kit::WaitUntil([&] { return !capture.LinesSoFar("ERROR: ").empty(); }));
    host.request_stop();
    serving.join();
    EXPECT_THAT(capture.Lines("ERROR: "), ElementsAre(HasSubstr("command 120 ran out of memory"))) << "told once";
}

TEST_F(Connections, ACommandShortOfMemoryEndsItsOwnSessionAndTheServerServesTheOthers) {
    kit::InARunShortOfAddressSpace([] {
        const kit::School school;
        MailsIntoAMailboxTooBigToHold(school);
    });
}

/// A mail to the Internet that runs out of memory once it is in the spool, here as its sender's copy goes into a
/// mailbox that has grown beyond what the server can hold meanwhile, leaves the spool too, and was never marked for
/// the gateway to take: its sender, whose connection ends, takes it for not sent and sends it again.
void MailsOutWithoutRoomForTheSendersCopy(const kit::School& school) {
    constexpr std::size_t kRoom = std::size_t{1} << 30;
    constexpr off_t kMailboxSize = off_t{4} << 30;
    const Path mailbox = school.KuralimPath() / "MAIL" / (UserKey(school.Member(kit::kTeacher).userId) + ".INI");
    const auto spooled = [&] { return SpoolSet::List(school.SpoolPath() / "SEND").size(); };
    StandardErrorCapture capture(school.Root() / "stderr.txt");
    ManualClock clock{{2025, 6, 10, 9, 30, 0}};
    Host host(clock);
    ASSERT_TRUE(host.start(school.Programs()));
    std::thread serving([&] { host.serve(); });
    {
        ProtocolClient teacher = school.Login(kit::kTeacher);
        teacher.SendMail({{"TOXI", "friend@far.example"}, {"TITL", "前"}}, AsBytes("note"));
        ASSERT_EQ(spooled(), 1U);
        struct stat before {};
        ASSERT_EQ(::stat(mailbox.Native().c_str(), &before), 0);
        // The mailbox grows as the mail's record goes into the spool.
        std::atomic<bool> isGrown = false;
        std::atomic<bool> isMarked = false;
        const std::shared_ptr<void> guarded(nullptr, [](void*) { SetDiskGuard({}); });
        SetDiskGuard([&](DiskStep step, const std::string& path) {
            if (step == DiskStep::Rename && path.ends_with(".HDR") && !isGrown.exchange(true)) {
                EXPECT_EQ(::truncate(mailbox.Native().c_str(), kMailboxSize), 0);
            }
            isMarked = isMarked || (step == DiskStep::Rename && path.ends_with(".Q"));
            return Status();
        });
        {
            const kit::ShortAddressSpace shortOfMemory(kRoom);
            teacher.Require("120 MAIL-SEND");
            teacher.SendRecord({{"TOXI", "friend@far.example"}, {"TITL", "後"}});
            EXPECT_EQ(teacher.Receive(), "030 OK\n");
            teacher.SendData(AsBytes("note"));
            EXPECT_TRUE(IsClosedSoon(teacher)) << "the sender's session ends";
        }
        ASSERT_TRUE(isGrown);
        ASSERT_EQ(::truncate(mailbox.Native().c_str(), before.st_size), 0);
        EXPECT_FALSE(isMarked) << "the gateway could take it meanwhile";
        EXPECT_EQ(spooled(), 1U) << "a mail whose sender was told nothing goes out";
    }
    EXPECT_TRUE(kit::WaitUntil([&] { return !capture.LinesSoFar("ERROR: ").empty(); }));
    host.request_stop();
    serving.join();
    EXPECT_THAT(capture.Lines("ERROR: "), ElementsAre(HasSubstr("command 120 ran out of memory")));
}

TEST_F(Connections, AMailToTheInternetThatRunsOutOfMemoryLeavesTheSpool) {
    kit::InARunShortOfAddressSpace([] {
        const kit::School school;
        MailsOutWithoutRoomForTheSendersCopy(school);
    });
}

/// Where a lack of memory would leave what every session shares out of step, the server ends as it did before: a
/// database, changed in place, while it is closed as its teacher logs in as another member or in a command of its
/// own, and a reset that lets the school go and loads it again. Each runs short of memory on a file grown beyond what
/// the server can hold, which is shrunk again before the stop.
struct EndingSqueeze {
    const char* what;
    Path (*grown)(const kit::School& school);
    void (*step)(ProtocolClient& teacher);
};

void EndsTheServerShortOfMemory(const kit::School& school, const Clock& clock, const EndingSqueeze& squeeze) {
    constexpr std::size_t kRoom = std::size_t{1} << 30;
    constexpr off_t kGrownSize = off_t{4} << 30;
    Host host(clock);
    ASSERT_TRUE(host.start(school.Programs()));
    std::thread serving([&] { host.serve(); });
    ProtocolClient teacher = school.Login(kit::kTeacher);
    teacher.CreateDatabase("かんさつ");
    const std::string grown = squeeze.grown(school).Native();
    struct stat before {};
    ASSERT_EQ(::stat(grown.c_str(), &before), 0);
    ASSERT_EQ(::truncate(grown.c_str(), kGrownSize), 0);
    {
        const kit::ShortAddressSpace shortOfMemory(kRoom);
        // The server ends in the step; a step answered, or a session let go alone, goes on past it.
        EXPECT_THROW(squeeze.step(teacher), std::runtime_error) << "the step was answered";
    }
    ADD_FAILURE() << "the server went on";
    ASSERT_EQ(::truncate(grown.c_str(), before.st_size), 0);
    host.request_stop();
    serving.join();
}

TEST_F(Connections, WhatALackOfMemoryWouldLeaveOutOfStepEndsTheServer) {
    if (!kit::ShortAddressSpace::kWorks) {
        GTEST_SKIP() << "a sanitizer cannot run short of address space";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each run ends without taking its folders away, its school among them: they lie in this one, which goes after it.
    const kit::ScratchFolder runs;
    const kit::ScopedVariable inRuns("TMPDIR", runs.Root().Utf8());
    const auto databases = [](const kit::School& school) { return DatabaseDirectoryFile(school.KuralimPath()); };
    for (const EndingSqueeze& squeeze : {
             EndingSqueeze{"a database closed at a login as another", databases,
                           [](ProtocolClient& teacher) { teacher.Login(kit::kPupil); }},
             EndingSqueeze{"a database's command", databases,
                           [](ProtocolClient& teacher) { teacher.CreateDatabase("ほか"); }},
             EndingSqueeze{"a reset", [](const kit::School& school) { return school.Programs() / kRosterFileName; },
                           [](ProtocolClient& teacher) {
                               // Its answer goes before the school is loaded again; nothing comes after it.
                               teacher.Require("005 RESETFILE");
                               teacher.Receive();
                           }},
         }) {
        SCOPED_TRACE(squeeze.what);
        EXPECT_EXIT((EndsTheServerShortOfMemory(school, clock, squeeze), kit::ExitTellingFailures()),
                    testing::KilledBySignal(SIGABRT), "std::bad_alloc");
    }
}

/// Runs out of memory after so many allocations of the session's thread, and tells whether it did.
struct Squeeze {
    int after = 0;
    /// Those that fail before the thread finds memory again; all of them by default.
    std::optional<int> failures;
    bool struck = false;
    /// While the client is served, for a step that the test watches to end the lack of memory.
    const kit::FailingAllocations* shortOfMemory = nullptr;
};

/// The replies that a client of this process gets for `lines`, its bytes taken `bytesAtOnce` at a time; false where a
/// frame is cut short.
std::optional<std::vector<std::string>> ServedInProcess(Host& host, const char* address,
                                                        const std::vector<std::string>& lines,
                                                        std::size_t bytesAtOnce = 4096, Squeeze* squeeze = nullptr) {
    Bytes sending;
    for (const std::string& line : lines) {
        ByteWriter writer(sending);
        writer.Be16(static_cast<std::uint32_t>(line.size()));
        writer.Put(AsBytes(std::string_view(line)));
    }
    std::size_t given = 0;
    Bytes received;
    const auto give = [&](std::span<std::uint8_t> room) -> Result<std::size_t> {
        const std::size_t count = std::min({room.size(), bytesAtOnce, sending.size() - given});
        std::copy_n(sending.begin() + static_cast<std::ptrdiff_t>(given), count, room.begin());
        given += count;
        return count;
    };
    const auto take = [&](ByteView bytes) {
        received.insert(received.end(), bytes.begin(), bytes.end());
        return Status();
    };
    FrameChannel::Peer peer{.receive = give, .send = take};
    const Sjis peerAddress = Sjis::FromUtf8(address);
    if (squeeze) {
        bool threw = false;
        {
            const kit::FailingAllocations shortOfMemory(squeeze->after, squeeze->failures);
            squeeze->shortOfMemory = &shortOfMemory;
            try {
                host.serve_in_process(std::move(peer), peerAddress);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            squeeze->shortOfMemory = nullptr;
            squeeze->struck = shortOfMemory.Struck();
        }
        EXPECT_FALSE(threw) << "the thread of a connection's session would end the server";
    } else {
        host.serve_in_process(std::move(peer), peerAddress);
    }
    std::vector<std::string> replies;
    for (ByteReader reader(received); !reader.AtEnd();) {
        const std::uint16_t length = reader.Be16();
        const ByteView payload = reader.Take(length);
        if (!reader.Ok()) {
            return std::nullopt;
        }
        replies.emplace_back(AsChars(payload));
    }
    return replies;
}

// The fuzzer's way in: a client of this process, served on the calling thread, is seen at the address it is given,
// and its bytes are taken however they are cut.
/// A server that stops short of memory ends as a stop, not by a throw from its end, and the next start serves: what its
/// end could not write for lack of memory is lost as at a kill.
TEST_F(Connections, AServerThatStopsShortOfMemoryEndsAsAStop) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    Start();
    EXPECT_EQ(school.Login(kit::kPupil).AskData("003 VERSION_GET"), "6.5r46\n");
    for (int after = 0, struck = 1; struck > 0; ++after) {
        SCOPED_TRACE(std::to_string(after) + " allocations, then none");
        {
            const kit::FailingAllocations shortOfMemory(after);
            Stop();
            struck = shortOfMemory.Struck() ? 1 : 0;
        }
        Start();
        EXPECT_EQ(school.Login(kit::kPupil).AskData("003 VERSION_GET"), "6.5r46\n") << "the next start serves";
    }
}

/// A start that runs out of memory, at a step early or late, ends as a failed start that says so, not by a throw out of
/// the server's thread, and the next start serves.
TEST_F(Connections, AStartThatRunsOutOfMemoryIsToldAsAFailedStart) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    StandardErrorCapture errors(school.Root() / "errors.txt");
    const Path programs = school.Programs();
    int failed = 0;
    for (int after = 0, struck = 1; struck > 0; after = 2 * after + 1) {
        SCOPED_TRACE(std::to_string(after) + " allocations, then none");
        std::optional<bool> started;
        {
            Host host(clock);
            {
                // One fails, as a block too large for the memory left, which is free again as the start tells of it.
                const kit::FailingAllocations shortOfMemory(after, 1);
                try {
                    started = host.start(programs);
                } catch (const std::bad_alloc&) {
                }
                struck = shortOfMemory.Struck() ? 1 : 0;
            }
            ASSERT_TRUE(started.has_value()) << "a throw out of the start";
            host.request_stop();
        }
        failed += *started ? 0 : 1;
        Start();
        EXPECT_EQ(school.Login(kit::kPupil).AskData("003 VERSION_GET"), "6.5r46\n") << "the next start serves";
        Stop();
    }
    EXPECT_GT(failed, 0);
    EXPECT_THAT(errors.Lines("メモリーが足りないため、クラリムサーバを起動できません。"), SizeIs(failed));
}

TEST_F(Connections, AClientInThisProcessIsServedOnTheCallingThread) {
    Host host(clock);
    ASSERT_TRUE(host.start(school.Programs()));
    struct Case {
        const char* address;
        std::size_t bytesAtOnce;
        const char* loginReply;
    };
    for (const auto& [address, bytesAtOnce, loginReply] :
         {Case{"127.0.0.1", 1, "030 OK 90901 "}, Case{"127.0.0.1", 4096, "030 OK 90901 "},
          Case{"127.0.0.2", 3, "017 PASSWORD_UNSET"}}) {
        const std::optional<std::vector<std::string>> replies =
            ServedInProcess(host, address, {"010 CONNECT 9 9 1 PC09", "003 VERSION_GET"}, bytesAtOnce);
        ASSERT_TRUE(replies) << address << ": a frame cut short";
        ASSERT_THAT(*replies, SizeIs(Ge(2U))) << address << " " << bytesAtOnce;
        EXPECT_THAT(replies->front(), StartsWith(loginReply)) << address << " " << bytesAtOnce;
        EXPECT_EQ(replies->back(), "+++") << address << " " << bytesAtOnce << ": the version list has come whole";
    }
    host.request_stop();
}

/// A login and its commands that run out of memory at any step end that session alone and leave nothing of it: the
/// member logs in again at once and is served, and the server's state agrees with itself. With the debug log on, a
/// line of it may be the one that finds no memory.
TEST_F(Connections, ASessionThatRunsOutOfMemoryAtAnyStepLeavesNothingOfItsLogin) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    // The board's list makes the member's marks of reading, which are saved as the member leaves.
    const std::string topics = Sjis("210 BBS-TOPIC 全校 0").Raw();
    const std::vector<std::string> lines = {"010 CONNECT 9 9 1 PC09", "110 MAIL-LIST", topics, "003 VERSION_GET"};
    for (const Sjis& debug : {Sjis(), Sjis("all")}) {
        SCOPED_TRACE("debug log: " + debug.Utf8());
        school.SetSystem("System", "Debug", debug);
        Host host(clock);
        ASSERT_TRUE(host.start(school.Programs()));
        for (int after = 0, struck = 1; struck > 0; ++after) {
            SCOPED_TRACE(std::to_string(after) + " allocations, then none");
            Squeeze squeeze{.after = after};
            ServedInProcess(host, "127.0.0.1", lines, 4096, &squeeze);
            struck = squeeze.struck ? 1 : 0;
            const std::optional<std::vector<std::string>> replies = ServedInProcess(host, "127.0.0.1", lines);
            ASSERT_TRUE(replies);
            ASSERT_THAT(*replies, SizeIs(Ge(2U)));
            ASSERT_THAT(replies->front(), StartsWith("030 OK 90901 "));
            ASSERT_EQ(replies->back(), "+++");
        }
        host.request_stop();
    }
}

/// A session's thread that is left without memory for good, with the debug log on, ends that session alone: the lines
/// of the log that its end and its connection's close write, in destructors among others, find no memory either.
TEST_F(Connections, ASessionLeftWithoutMemoryWhileTheDebugLogIsOnEndsAlone) {
    if (!kit::FailingLargeAllocation::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    school.SetSystem("System", "Debug", "all");
    Start();
    ProtocolClient pupil = school.Login(kit::kPupil);
    // Read whole by the session's thread alone, which is singled out by the size.
    constexpr std::size_t kLarge = std::size_t{1} << 20;
    const Path mailbox = school.KuralimPath() / "MAIL" / (UserKey(school.Member(kit::kPupil).userId) + ".INI");
    school.Put(mailbox, "[Mail2]\r\nMailReceive=1\r\n[Notes]\r\nText=" + Sjis::Repeat('x', 2 * kLarge) + "\r\n");
    {
        const kit::FailingLargeAllocation shortOfMemory(kLarge, std::numeric_limits<int>::max());
        pupil.Send("110 MAIL-LIST");
        EXPECT_TRUE(IsClosedSoon(pupil));
        EXPECT_TRUE(shortOfMemory.Struck());
    }
    EXPECT_EQ(school.Login(kit::kClassmate).AskData("003 VERSION_GET"), "6.5r46\n") << "the server serves on";
}

/// A mail to the Internet, or one held till its day, that runs out of memory at any step of its sending is marked in
/// the spool and copied into its sender's box as its sender is told, by a session that goes on, or in neither, and
/// leaves nothing half written there. Once its line is in the event log only the answer to the next command is left,
/// which tells a lack of memory as a lost connection whatever the command. Where the sender's copy or the marker cannot
/// be written the mail is in neither, however short of memory the server is as it takes the rest back.
TEST_F(Connections, AMailForTheSpoolThatRunsOutOfMemoryAtAnyStepGoesOnlyWhereItsSenderIsToldSo) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    Host host(clock);
    ASSERT_TRUE(host.start(school.Programs()));
    const Path mailbox = school.KuralimPath() / "MAIL" / (UserKey(school.Member(kit::kTeacher).userId) + ".INI");
    const auto copies = [&] { return IniText::Parse(ReadText(mailbox).ValueOr({})).Keys("SendBox2").size(); };
    // Every file there, the temporary ones included.
    const auto files = [](const Path& folder) {
        const std::filesystem::directory_iterator listing(folder.Native());
        return static_cast<std::size_t>(std::distance(begin(listing), end(listing)));
    };
    enum class Refused { Nothing, SendersCopy, Marker };
    const TaggedRecord toTheInternet{{"TOXI", "friend@far.example"}};
    const TaggedRecord held{{"TOB ", "30102"}, {"SDTE", "20990101"}};
    const struct {
        const TaggedRecord& record;
        Refused refused;
    } cases[] = {{toTheInternet, Refused::Nothing},     {held, Refused::Nothing},
                 {toTheInternet, Refused::Marker},      {held, Refused::Marker},
                 {toTheInternet, Refused::SendersCopy}, {held, Refused::SendersCopy}};
    for (const auto& [record, refused] : cases) {
        const Path spool = school.SpoolPath() / (record.HasTag("SDTE") ? "HOLD" : "SEND");
        const std::vector<std::string> lines = {
            "010 CONNECT 9 9 1 PC09", "120 MAIL-SEND", (*record.Build() + '\0').Raw(), "note", "+++",
            "003 VERSION_GET"};
        const std::size_t copied = copies();
        const std::size_t sets = SpoolSet::List(spool).size();
        const std::size_t spooled = files(spool);
        std::size_t sent = 0;
        for (int after = 0, struck = 1; struck > 0; ++after) {
            SCOPED_TRACE(std::to_string(after) + " allocations, then one that fails: " + spool.Utf8() + ", refused " +
                         std::to_string(static_cast<int>(refused)));
            // One that fails, as where a large block cannot be had, so that what follows may put things right.
            Squeeze squeeze{.after = after, .failures = 1};
            bool isMarked = false;
            bool isRecorded = false;
            const std::shared_ptr<void> guarded(nullptr, [](void*) { SetDiskGuard({}); });
            SetDiskGuard([&, folder = spool.Native(), box = mailbox.Native()](DiskStep step, const std::string& path) {
                // The set is taken back whatever memory is left; the sender's copy then needs a change of the mailbox,
                // which takes memory of its own, and which a lack of it leaves as a killed server would.
                const bool isTakenBack = step == DiskStep::Remove && path.starts_with(folder) && path.ends_with(".HDR");
                if ((isMarked || isTakenBack) && squeeze.shortOfMemory) {
                    squeeze.shortOfMemory->End();
                }
                const bool isSpooled = step == DiskStep::Rename && path.starts_with(folder);
                isRecorded = isRecorded || (isSpooled && path.ends_with(".HDR"));
                if (refused == Refused::SendersCopy && isRecorded && path == box) {
                    return Status::Error(ENOSPC);
                }
                const bool isMarker = isSpooled && path.ends_with(".Q");
                isMarked = isMarked || (isMarker && refused == Refused::Nothing);
                return isMarker && refused == Refused::Marker ? Status::Error(EIO) : Status();
            });
            const std::optional<std::vector<std::string>> replies =
                ServedInProcess(host, "127.0.0.1", lines, 4096, &squeeze);
            SetDiskGuard({});
            struck = squeeze.struck ? 1 : 0;
            // Nothing answers a mail that was stored; the next command is answered.
            sent += replies && !replies->empty() && replies->back() == "+++" ? 1 : 0;
            ASSERT_EQ(SpoolSet::List(spool).size(), sets + sent) << "a mail goes that its sender was told did not";
            ASSERT_EQ(copies(), copied + sent);
            ASSERT_EQ(files(spool), spooled + 3 * sent) << "a set is left half written";
        }
        EXPECT_EQ(sent > 0, refused == Refused::Nothing);
    }
    host.request_stop();
}

/// The shared address book's members, held in memory, decide who may change an entry: a change of the school's part in
/// the book that runs out of memory at any step, as it loads them again, leaves every one of them held.
TEST_F(Connections, AnAddressBookThatRunsOutOfMemoryAtAnyStepOfItsLoadKeepsEveryMember) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    school.Put(school.Programs() / "MINNAADR.INI",
               "[System]\nCount=3\n[Member 1]\nSchoolName=yama\n[Member 2]\nSchoolName=umi\n"
               "[Member 3]\nSchoolName=oka\n");
    Host host(clock);
    ASSERT_TRUE(host.start(school.Programs()));
    const auto listed = [&] { return ServedInProcess(host, "127.0.0.1", {"010 CONNECT 9 9 1 PC09", "179 ALL"}); };
    const std::optional<std::vector<std::string>> whole = listed();
    ASSERT_TRUE(whole);
    ASSERT_THAT(*whole, Contains(HasSubstr("SECT008Member 3")));
    const std::vector<std::string> change = {"010 CONNECT 9 9 1 PC09", "180 SetMinnaAddress"};
    bool takesPart = true;
    for (int after = 0, struck = 1; struck > 0; ++after) {
        SCOPED_TRACE(std::to_string(after) + " allocations, then none");
        // The members are loaded again where the part changes; they are the same whatever the part.
        takesPart = !takesPart;
        school.SetSystem("Postman", "MinnaAddress", takesPart ? "1" : "0");
        Squeeze squeeze{.after = after};
        ServedInProcess(host, "127.0.0.1", change, 4096, &squeeze);
        struck = squeeze.struck ? 1 : 0;
        ASSERT_EQ(listed(), whole);
        // Takes the part where the lack of memory came before it was taken.
        ServedInProcess(host, "127.0.0.1", change);
    }
    host.request_stop();
}

/// A post taken into a board's index, or one taken out of it, that ran out of memory midway would leave the board's
/// listing, counts and message ids out of step with its posts for good: from the write of the board's file on, a lack
/// of memory at whichever step ends the server, however far the session would get otherwise.
void EndsTheServerAsABoardsIndexChanges(const kit::School& school, const Clock& clock, bool isRemoval) {
    Host host(clock);
    ASSERT_TRUE(host.start(school.Programs()));
    const std::string boardFile = BoardFile(school.KuralimPath(), "B0001").Native();
    std::atomic<bool> isArmed = false;
    int after = 0;
    std::optional<kit::FailingAllocations> shortOfMemory;
    const std::shared_ptr<void> unguarded(nullptr, [](void*) { SetDiskGuard({}); });
    // On the thread that serves the session, this one.
    SetDiskGuard([&](DiskStep step, const std::string& path) {
        if (step == DiskStep::Rename && path == boardFile && isArmed.exchange(false)) {
            shortOfMemory.emplace(after, 1);
        }
        return Status();
    });
    const std::string login = "010 CONNECT 9 9 1 PC09";
    const std::string post = Sjis("220 BBS-SEND 全校").Raw();
    const std::string record = (*TaggedRecord{{"TITL", "t"}}.Build() + '\0').Raw();
    // A listing takes in the posts that came, so that it has the one that goes to change again.
    const std::string topics = Sjis("210 BBS-TOPIC 全校 0").Raw();
    for (std::int32_t number = 1;; ++number, ++after) {
        SCOPED_TRACE(std::to_string(after) + " allocations after the write, then one that fails");
        shortOfMemory.reset();
        // Until the guard arms it; the lack of memory ends with the session.
        Squeeze squeeze{.after = INT32_MAX};
        std::vector<std::string> lines = {login, post, record, "note", "+++"};
        if (isRemoval) {
            lines.push_back(topics);
            ServedInProcess(host, "127.0.0.1", lines);
            lines = {login, Format("250 BBS-DELETE 全校 B%07d", number).Raw()};
        }
        isArmed = true;
        ServedInProcess(host, "127.0.0.1", lines, 4096, &squeeze);
        ASSERT_TRUE(shortOfMemory) << "the board's file was not written";
        if (!squeeze.struck) {
            break;
        }
    }
    ADD_FAILURE() << "the server went on past every step";
    host.request_stop();
}

TEST_F(Connections, WhatALackOfMemoryWouldLeaveOutOfStepWithABoardsPostsEndsTheServer) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each run ends without taking its folders away, its school among them: they lie in this one, which goes after it.
    const kit::ScratchFolder runs;
    const kit::ScopedVariable inRuns("TMPDIR", runs.Root().Utf8());
    for (const bool isRemoval : {false, true}) {
        SCOPED_TRACE(isRemoval ? "a removal" : "a post");
        EXPECT_EXIT((EndsTheServerAsABoardsIndexChanges(school, clock, isRemoval), kit::ExitTellingFailures()),
                    testing::KilledBySignal(SIGABRT), "std::bad_alloc");
    }
}

/// What a client of the server gets for its login: the reply, or none where the connection is closed first. A server
/// that gives neither within the patience holds it for ever.
enum class Taken { Served, TurnedAway, Held };

std::ostream& operator<<(std::ostream& out, Taken taken) {
    return out << (taken == Taken::Served ? "served" : taken == Taken::TurnedAway ? "turned away" : "held");
}

Taken LoginOverTheNetwork(const kit::School& school) {
    ProtocolClient client = school.Connect();
    // A send to one turned away at once may fail; its reply tells.
    (void)client.Channel().Send(Sjis("010 CONNECT 9 9 1 PC09"));
    const Result<ByteView> reply = client.Channel().ReceiveBefore(std::chrono::steady_clock::now() + kit::kPatience);
    if (reply) {
        return AsChars(*reply).starts_with("030 OK ") ? Taken::Served : Taken::Held;
    }
    return reply.Error().Code() == ECONNRESET ? Taken::TurnedAway : Taken::Held;
}

/// A connection that runs out of memory at any step of its acceptance, its session's start included, is turned away
/// and the loop of accepting goes on: it neither ends the server nor keeps the table of connections locked.
void AcceptsShortOfMemory() {
    const kit::School school;
    ManualClock clock{{2025, 6, 10, 9, 30, 0}};
    for (int after = 0, struck = 1; struck > 0; ++after) {
        SCOPED_TRACE(std::to_string(after) + " allocations of the accepting thread, then one that fails");
        // A stop is for good.
        Host host(clock);
        ASSERT_TRUE(host.start(school.Programs()));
        std::atomic<bool> threw = false;
        std::atomic<bool> isStruck = false;
        std::thread serving([&] {
            const kit::FailingAllocations shortOfMemory(after, 1);
            try {
                host.serve();
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            isStruck = shortOfMemory.Struck();
        });
        // The one that the lack of memory strikes is turned away, or served where it strikes another step.
        const Taken first = LoginOverTheNetwork(school);
        EXPECT_NE(first, Taken::Held);
        Taken next = first == Taken::Held ? first : LoginOverTheNetwork(school);
        if (next == Taken::TurnedAway && first == Taken::Served) {
            // The failure came to the next one's acceptance.
            next = LoginOverTheNetwork(school);
        }
        EXPECT_EQ(next, Taken::Served) << "the same loop of accepting serves the next";
        if (testing::Test::HasFailure()) {
            // A thread held for ever cannot be joined.
            kit::ExitTellingFailures();
        }
        host.request_stop();
        serving.join();
        EXPECT_FALSE(threw) << "the accepting thread would end the server";
        struck = isStruck ? 1 : 0;
    }
}

TEST_F(Connections, AConnectionThatRunsOutOfMemoryAsItIsAcceptedIsTurnedAwayAndTheNextIsServed) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    kit::InARunOfItsOwn(AcceptsShortOfMemory);
}

}  // namespace
}  // namespace kuralim::server
