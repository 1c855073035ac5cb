#include <gmock/gmock.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <set>

#include "base/clock.h"
#include "base/files.h"
#include "base/format.h"
#include "base/locks.h"
#include "base/memory_seam.h"
#include "base/process.h"
#include "base/socket.h"
#include "kit/failing_memory.h"
#include "kit/places.h"
#include "kit/run_of_its_own.h"
#include "kit/unanswering_host.h"
#include "kit/waiting.h"

// A sanitizer's allocator ends the program where malloc would give null; the memory test needs the null, as a
// build without one gets it.
extern "C" const char* __asan_default_options();
extern "C" const char* __tsan_default_options();
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
extern "C" const char* __tsan_default_options() {
    return "allocator_may_return_null=1";
}

namespace kuralim {
namespace {

using namespace std::chrono_literals;

TEST(Process, PassesArgumentsUntouchedAndReportsHowItEnded) {
    const kit::ScratchFolder folder;
    Result<Process> echo = Process::Start("echo", {"$HOME; *", "表"}, {.output = folder / "out"});
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->Wait(), 0);
    EXPECT_EQ(AsChars(*ReadFile(folder / "out")), "$HOME; * 表\n");

    Result<Process> sleeper = Process::Start("sleep", {"600"}, {.killOnDestruction = true});
    EXPECT_TRUE(sleeper->IsRunning());
    sleeper->Terminate();
    EXPECT_EQ(sleeper->WaitFor(60s), 128 + SIGTERM);

    EXPECT_TRUE(Process::Start(folder / "missing").Error().IsNotFound());
    EXPECT_THAT(SplitCommandLine("\"/a b/x\"  -f \"\""), testing::ElementsAre("/a b/x", "-f", ""));
}

/// The descriptors that a running program holds, by number.
std::set<int> DescriptorsOf(int id) {
    std::set<int> numbers;
    for (const auto& entry : std::filesystem::directory_iterator(Format("/proc/%d/fd", id).Utf8())) {
        numbers.insert(std::stoi(entry.path().filename().string()));
    }
    return numbers;
}

// The desktop bridge of the tests is spoken to this way. The child holds its three descriptors alone, even where
// this process would let it inherit more.
TEST(Process, ReadsAndAnswersThroughGivenDescriptorsWithItsErrorsApart) {
    const kit::ScratchFolder folder;
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    Descriptor requests(toChild[1]);
    const Descriptor answers(fromChild[0]);
    ASSERT_EQ(::write(requests.Number(), "表\n", 4), 4);
    // It waits for the end of its input before it ends.
    Result<Process> child =
        Process::Start("/bin/sh", {"-c", "echo said >&2; read line; echo \"<$line>\"; read end; exit 0"},
                       {.output = folder / "errors", .input = toChild[0], .answers = fromChild[1]});
    ::close(toChild[0]);
    ::close(fromChild[1]);
    ASSERT_TRUE(child);
    char answer[16] = {};
    EXPECT_EQ(std::string(answer, std::max<ssize_t>(::read(answers.Number(), answer, sizeof answer), 0)), "<表>\n");
    EXPECT_THAT(DescriptorsOf(child->Id()), testing::ElementsAre(0, 1, 2));
    requests.Close();
    EXPECT_EQ(child->WaitFor(kit::kPatience), 0);
    EXPECT_EQ(AsChars(*ReadFile(folder / "errors")), "said\n");
}

/// 'Z' for a program that has ended and was not waited for; nothing once it is.
std::string StateOf(int id) {
    std::ifstream status(Format("/proc/%d/stat", id).Utf8());
    std::string number, name, state;
    status >> number >> name >> state;
    return state;
}

// Programs that others start and forget, as the client's teacher tools and documents opened elsewhere.
TEST(Process, ThatIsLetGoIsWaitedForWhenItEnds) {
    for (const bool endsFirst : {true, false}) {
        std::optional<Process> program = *Process::Start("sleep", {endsFirst ? "0" : "0.3"});
        const int id = program->Id();
        if (endsFirst) {
            ASSERT_TRUE(kit::WaitUntil([&] { return StateOf(id) == "Z"; }));
        }
        program.reset();
        EXPECT_TRUE(kit::WaitUntil([&] { return StateOf(id).empty(); })) << endsFirst;
    }
}

// Where no thread can start to wait for it, or none finds the memory for it, a child let go while it runs is reaped at
// a later start or drop.
void LetsGoOfARunningChildWhereNoThreadCanStart(bool isShortOfMemory) {
    int inputs[2][2] = {{-1, -1}, {-1, -1}};
    std::optional<Process> children[2];
    Descriptor ends[2];
    int ids[2] = {};
    for (int child = 0; child < 2; ++child) {
        ASSERT_EQ(::pipe(inputs[child]), 0);
        ends[child] = Descriptor(inputs[child][1]);
        children[child] = *Process::Start("/bin/sh", {"-c", "read end"}, {.input = inputs[child][0]});
        ::close(inputs[child][0]);
        ids[child] = children[child]->Id();
    }
    std::optional<kit::NoRoomForThreads> noRoom;
    if (isShortOfMemory) {
        const kit::FailingAllocations shortOfMemory(0);
        children[0].reset();
    } else {
        noRoom.emplace();
        children[0].reset();
    }
    for (Descriptor& end : ends) {
        end.Close();
    }
    for (const int id : ids) {
        ASSERT_TRUE(kit::WaitUntil([&] { return StateOf(id) == "Z"; }));
    }
    children[1].reset();
    for (const int id : ids) {
        EXPECT_EQ(StateOf(id), "") << id;
    }
}

TEST(Process, ThatIsLetGoWhileItRunsWhereNoThreadCanStartIsReapedLaterWithoutWaitingForIt) {
    kit::InARunShortOfAddressSpace([] { LetsGoOfARunningChildWhereNoThreadCanStart(false); });
}

TEST(Process, ThatIsLetGoWhileItRunsWithoutMemoryForAThreadIsReapedLaterWithoutWaitingForIt) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    LetsGoOfARunningChildWhereNoThreadCanStart(true);
}

TEST(Socket, JoinsFragmentsAndTellsSilenceFromAClosedPeer) {
    Result<Listener> listener = Listener::Listen(0, Listener::Reach::Loopback);
    Result<Socket> client = Socket::Connect("127.0.0.1", listener->Port());
    Result<Socket> server = listener->Accept();
    ASSERT_TRUE(client && server);
    EXPECT_EQ(server->PeerAddress(), "127.0.0.1");

    Bytes received(4);
    ASSERT_TRUE(client->Send(AsBytes("ab")) && client->Send(AsBytes("cd")) && server->Receive(received));
    EXPECT_EQ(AsChars(received), "abcd");
    server->SetTimeout(10ms);
    EXPECT_TRUE(server->Receive(received).IsTimedOut());
    server->SetTimeout(0ms);
    client->Close();
    EXPECT_EQ(server->Receive(received).Code(), ECONNRESET);
    listener->Shutdown();
    EXPECT_FALSE(listener->Accept());
}

TEST(Socket, ShowsTheAddressItWasToldToComeFromAndKnowsOnlyTheOwnPcsOwn) {
    Result<Listener> listener = Listener::Listen(0, Listener::Reach::Loopback);
    Result<Socket> client = Socket::Connect("127.0.0.1", listener->Port(), 1s, "127.0.0.2");
    Result<Socket> server = listener->Accept();
    ASSERT_TRUE(client && server);
    EXPECT_EQ(server->PeerAddress(), "127.0.0.2");
    EXPECT_EQ(Socket::Connect("127.0.0.1", listener->Port(), 1s, "no address").Error().Code(), EADDRNOTAVAIL);

    const std::pair<Sjis, bool> addresses[] = {
        {"127.0.0.1", true},  {"::1", true},           {"::ffff:127.0.0.1", true},
        {"127.0.0.2", false}, {"127.1.0.1", false},    {"::ffff:127.0.0.2", false},
        {"::2", false},       {"192.168.1.10", false}, {"localhost", false},
        {"", false},
    };
    for (const auto& [address, own] : addresses) {
        EXPECT_EQ(IsOwnPcAddress(address), own) << address.Utf8();
    }
}

// A host that drops the first packet of a connection keeps it waiting for the whole time allowed.
TEST(Socket, AConnectionWaitingForAHostThatDoesNotAnswerEndsOnceBrokenOffAndSoDoesEveryLaterOne) {
    const kit::UnansweringHost silent;
    const std::uint16_t port = silent.Port();
    EXPECT_EQ(Socket::Connect("127.0.0.1", port, 300ms).Error().Code(), ETIMEDOUT) << "the host answers";

    ConnectBreak breakOff;
    std::future<Status> connecting = std::async(std::launch::async, [&] {
        Result<Socket> socket = Socket::Connect("127.0.0.1", port, std::chrono::hours(1), {}, &breakOff);
        return socket ? Status() : socket.Error();
    });
    const bool underWay = kit::WaitUntil([&] { return silent.IsBeingConnectedTo(); });
    breakOff.Set();
    EXPECT_TRUE(underWay);
    ASSERT_EQ(connecting.wait_for(kit::kPatience), std::future_status::ready) << "still waiting for the host";
    EXPECT_EQ(connecting.get().Code(), ECONNABORTED);
    // Even a host that answers is not reached afterwards.
    Result<Listener> answering = Listener::Listen(0, Listener::Reach::Loopback);
    EXPECT_EQ(Socket::Connect("127.0.0.1", answering->Port(), 1s, {}, &breakOff).Error().Code(), ECONNABORTED);
    EXPECT_TRUE(Socket::Connect("127.0.0.1", answering->Port()));
}

TEST(FileLock, IsHeldUntilItsObjectGoes) {
    const kit::ScratchFolder folder;
    {
        const Result<FileLock> held = FileLock::Acquire(folder / "lock");
        ASSERT_TRUE(held);
        EXPECT_EQ(FileLock::TryAcquire(folder / "lock").Error().Code(), EWOULDBLOCK);
    }
    EXPECT_TRUE(FileLock::TryAcquire(folder / "lock"));
}

TEST(Memory, IsFoundMissingWhereTheProcessMayHaveNoMore) {
    EXPECT_TRUE(HasMemoryFor(std::size_t{1} << 20));
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &before), 0);
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    ASSERT_TRUE(statm >> pages);
    // Room for this process as it is and a little more, as on a PC whose memory is taken by other programs.
    rlimit tight = before;
    tight.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + (std::size_t{64} << 20);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    const bool small = HasMemoryFor(std::size_t{1} << 20);
    const bool large = HasMemoryFor(std::size_t{256} << 20);
    ::setrlimit(RLIMIT_AS, &before);
    EXPECT_TRUE(small);
    EXPECT_FALSE(large);
    EXPECT_TRUE(HasMemoryFor(std::size_t{256} << 20));
    EXPECT_FALSE(HasMemoryFor(std::size_t{1} << 62));
}

TEST(LocalTime, KnowsTheCalendar) {
    const LocalTime time{2024, 2, 28, 8, 5, 9};
    EXPECT_EQ(time.PlusDays(2).Text("%a %Y年%m月%d日 %H:%M:%S"), "Fri 2024年03月01日 08:05:09");
    EXPECT_TRUE((LocalTime{2024, 2, 29}).IsValid());
    EXPECT_FALSE((LocalTime{2023, 2, 29}).IsValid());
}

}  // namespace
}  // namespace kuralim
