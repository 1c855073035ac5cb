#include "base/steady_clock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "base/bytes.h"
#include "kit/places.h"

namespace kuralim {
namespace {

using namespace std::chrono_literals;

/// How a program reads its clock.
enum Reading { kFollows, kFollowsAndLooksAgain, kStands, kAnotherTime };

std::int64_t Nanoseconds(std::chrono::steady_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

std::string TimeBytes(std::int64_t stands) {
    std::string bytes(sizeof stands, '\0');
    std::memcpy(bytes.data(), &stands, sizeof stands);
    return bytes;
}

/// As a program would, once in its run: ends with how SteadyNow read `file`, where a test's clock that was set to
/// stand would stand at `stopped`.
[[noreturn]] void ReadAndTell(const Path& file, std::int64_t stopped) {
    ::setenv("KURALIM_TEST_CLOCK", file.Native().c_str(), 1);
    // A file whose opening never ends ends the run.
    ::alarm(10);
    const auto before = std::chrono::steady_clock::now();
    const auto read = SteadyNow();
    const auto after = std::chrono::steady_clock::now();
    const bool jumps = SteadyClockMayJump();
    if (before <= read && read <= after) {
        std::_Exit(jumps ? kFollowsAndLooksAgain : kFollows);
    }
    std::_Exit(jumps && Nanoseconds(read) == stopped ? kStands : kAnotherTime);
}

// A test build's programs read the clock's file at their start; whatever stands there, a file that cannot be a clock
// or a time that cannot be leaves them on the system's clock, neither killed nor held.
TEST(SteadyClock, AClockFileThatCannotBeReadOrHoldsNoTimeLeavesTheSystemsClock) {
    // The file is read once in a run: each case has a run of its own, and the other tests keep their style.
    const struct Style {
        const std::string before = GTEST_FLAG_GET(death_test_style);
        Style() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
        ~Style() { GTEST_FLAG_SET(death_test_style, before); }
    } style;
    const kit::ScratchFolder folder;
    const std::int64_t stopped = Nanoseconds(std::chrono::steady_clock::now() + 1h);
    const struct {
        const char* name;
        std::function<Path()> file;
        Reading reading;
    } cases[] = {
        {"missing", [&] { return folder / "missing"; }, kFollows},
        {"a folder", [&] { return folder.Root(); }, kFollows},
        {"empty", [&] { return folder.Put("empty", ByteView()); }, kFollows},
        {"half a time", [&] { return folder.Put("half", AsBytes(TimeBytes(stopped).substr(0, 4))); }, kFollows},
        {"a fifo",
         [&] {
             const Path fifo = folder / "fifo";
             EXPECT_EQ(::mkfifo(fifo.Native().c_str(), 0600), 0);
             return fifo;
         },
         kFollows},
        {"following", [&] { return folder.Put("zero", AsBytes(TimeBytes(0))); }, kFollowsAndLooksAgain},
        {"before zero", [&] { return folder.Put("negative", AsBytes(TimeBytes(-1))); }, kFollowsAndLooksAgain},
        {"at the end of time",
         [&] { return folder.Put("end", AsBytes(TimeBytes(std::numeric_limits<std::int64_t>::max()))); },
         kFollowsAndLooksAgain},
        {"stopped", [&] { return folder.Put("stopped", AsBytes(TimeBytes(stopped))); }, kStands},
        {"stopped, with more after it", [&] { return folder.Put("longer", AsBytes(TimeBytes(stopped) + "more")); },
         kStands},
    };
    for (const auto& [name, file, reading] : cases) {
        const Path path = file();
        EXPECT_EXIT(ReadAndTell(path, stopped), testing::ExitedWithCode(reading), "") << name;
    }
}

}  // namespace
}  // namespace kuralim
