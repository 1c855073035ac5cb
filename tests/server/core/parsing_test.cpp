#include <gmock/gmock.h>

#include "base/files.h"
#include "kit/failing_memory.h"
#include "kit/places.h"
#include "server/core/command.h"
#include "server/core/log.h"
#include "server/core/pattern.h"
#include "server/core/range_list.h"

namespace kuralim::server {
namespace {

TEST(Command, SkipsTheWordAfterItsCode) {
    const struct {
        Sjis line;
        int code;
        Sjis text;
    } cases[] = {
        {"011", 11, ""},
        {" 310   DATABASE-OPEN \t 7  8 \r\nrest", 310, "7  8"},
        {"010 3 2 15", 10, "2 15"},
        {"040LIST x", 40, "x"},
        {Sjis("235 GET 表 B1") + '\0' + "junk", 235, "表 B1"},
        {" hello there", Command::kNoCode, "hello there"},
    };
    for (const auto& c : cases) {
        const Command command = Command::parse(c.line);
        EXPECT_EQ(std::pair(command.code, command.text), std::pair(c.code, c.text)) << c.line;
    }
}

TEST(Pattern, FindsTheFirstMatchWithTheShortestClosures) {
    constexpr int kNone = -1;
    const struct {
        Sjis pattern;
        Sjis text;
        int offset;
        int length;
    } cases[] = {
        {"^[Rr][Ee]: *", "Re:  Hello", 0, 3},
        {"^b", "ab", kNone, 0},
        {"abc", "xxabc", 2, 3},
        {"a+b", "aaab", 0, 4},
        {"\\[.+\\]", "[a] [b]", 0, 3},
        {"x$", "axb", kNone, 0},
        {"a$b", "a$b", 0, 3},
        {"colou?r", "color", 0, 5},
        {"\\<in\\>", "inn tin in", 8, 2},
        {"[^]z-a]\\s\\x41\\102", "]m-\tAB", 2, 4},
        {"[a-]", "-", 0, 1},
        {"\\S[\\S]\\X4", " SSX4", 1, 4},
        {"\\T\\N\\x4", "\t\n\x04", 0, 3},
        {"a*", "", kNone, 0},
        // By whole characters: ゾ ends in the byte of "]", ソ and 表 in that of the backslash, ア in that of "A".
        {"\\]", "ゾ]", 2, 1},
        {"\\[.+\\]", "[ゾウ組] 遠足", 0, 8},
        {"^.", "ゾ", 0, 2},
        {"[^a]x", "表x", 0, 3},
        {"[ァ-ヶ]+y", "xソフトy", 1, 7},
        {"表", "ソ表", 2, 2},
        {"\\表", "表", 0, 2},
        {"\\\\", "ソ", kNone, 0},
        {"\\<ab", "アab", 2, 2},
        {"A\\>", "アA", 2, 1},
    };
    for (const auto& c : cases) {
        const auto match = pattern(c.pattern.Raw()).match(c.text.Raw());
        EXPECT_EQ(match ? std::pair(int(match->offset), int(match->length)) : std::pair(kNone, 0),
                  std::pair(c.offset, c.length))
            << c.pattern;
    }
}

TEST(Pattern, MatchesNothingAfterAnError) {
    pattern broken("a");
    EXPECT_EQ(broken.compile(""), pattern::Error::Empty);
    EXPECT_EQ(broken.compile("["), pattern::Error::Syntax);
    EXPECT_EQ(broken.compile("^*"), pattern::Error::Syntax);
    EXPECT_EQ(broken.compile(std::string(1024, 'a')), pattern::Error::TooLong);
    EXPECT_FALSE(broken.match("a"));
}

TEST(RangeList, HoldsItsRangesWithTheirClassAndGradeUpToAFault) {
    range_list list;
    list.parse("B30215-B30220, u000123,U5-B9,U7");
    for (const std::uint32_t classNumber : {30215U, 30220U, 30200U, 30000U}) {
        EXPECT_TRUE(list.contains(classNumber, 0)) << classNumber;
    }
    EXPECT_TRUE(list.contains(1, 123));
    EXPECT_FALSE(list.contains(30221, 5) || list.contains(123, 7));

    list.set_offset(10000);
    EXPECT_TRUE(list.contains(40215, 0));
    EXPECT_FALSE(list.contains(30215, 0));
    EXPECT_TRUE(list.contains(30215, 0, range_list::Mode::PlainWithOffset));
}

TEST(Log, WritesOneLinePerMessageIntoTheFileOfItsDay) {
    const kit::ScratchFolder folder;
    ManualClock clock({2025, 3, 31, 23, 59, 59});
    log debugLog(clock);
    debugLog.set_prefix("debug");
    debugLog.open(folder.Root(), "1:3,2 100:1");
    logmsg(debugLog, Trace::Socket, LogLevel::Detail, "%s\n", "forged\r\nrecord\x1b[2J");
    logmsg(debugLog, Trace::Command, LogLevel::Flow, "above its level");
    logmsg(debugLog, Trace::Roster, LogLevel::Error, "not asked for");
    clock.Advance(std::chrono::seconds(1));
    logmsg(debugLog, Trace::Command, LogLevel::Error, "next day");

    EXPECT_EQ(*ReadText(folder / "debug20250331.LOG"), "2025/03/31 23:59:59,0,forged  record?[2J\r\n");
    EXPECT_EQ(*ReadText(folder / "debug20250401.LOG"), "2025/04/01 00:00:00,0,next day\r\n");
}

// A trace line that finds no memory is left out, at any step, also where it is the first of a day, and the next goes
// into the day's file as ever.
TEST(Log, ALineThatFindsNoMemoryIsLeftOutAndTheNextIsWritten) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    for (int after = 0, struck = 1; struck > 0; ++after) {
        SCOPED_TRACE(std::to_string(after) + " allocations, then one fails");
        const kit::ScratchFolder folder;
        ManualClock clock({2025, 3, 30, 23, 59, 59});
        log debugLog(clock);
        debugLog.set_prefix("debug");
        debugLog.open(folder.Root(), "all");
        clock.Advance(std::chrono::seconds(1));
        {
            const kit::FailingAllocations shortOfMemory(after, 1);
            EXPECT_NO_THROW(logmsg(debugLog, Trace::Socket, LogLevel::Flow, "short %d", after));
            struck = shortOfMemory.Struck() ? 1 : 0;
        }
        logmsg(debugLog, Trace::Socket, LogLevel::Flow, "after");
        const Sjis written = ReadText(folder / "debug20250331.LOG").ValueOr({});
        EXPECT_TRUE(written.Raw().ends_with("2025/03/31 00:00:00,0,after\r\n")) << written;
    }
}

}  // namespace
}  // namespace kuralim::server
