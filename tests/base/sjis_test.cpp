#include "base/sjis.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <cstdio>

#include "base/format.h"

namespace kuralim {
namespace {

using testing::ElementsAre;

TEST(Sjis, ConvertsWhatCp932HoldsAndDropsTheRest) {
    EXPECT_EQ(Sjis("表ｱ~①髙").Raw(), "\x95\x5C\xB1~\x87\x40\xFB\xFC");
    EXPECT_EQ(Sjis("表ｱ~①髙×").Utf8(), "表ｱ~①髙×");
    EXPECT_EQ(Sjis("aé😀𠮷b"), "ab");
    EXPECT_EQ(Sjis("¥〜").Raw(), "\\\x81\x60");
    EXPECT_EQ(Sjis::FromUtf8("a\xE3\x81\xC0\xAF"), "a");
    EXPECT_EQ(Sjis::FromBytes("a\x82\n\xFD").Utf8(), "a・\n・");
}

TEST(Sjis, NeverTakesATrailByteForAscii) {
    const Sjis text = "発表\\ソ|ポ";
    EXPECT_THAT(text.Split('\\'), ElementsAre("発表", "ソ|ポ"));
    EXPECT_EQ(text.FindLast('\\'), 4U);
    EXPECT_EQ(text.Replaced("\\", "/"), "発表/ソ|ポ");
    EXPECT_FALSE(Sjis("発表").EndsWith("\\"));
    EXPECT_EQ(Sjis("発表\\\\").TrimmedRight("\\"), "発表");
    EXPECT_EQ(Sjis("aアヂ").Upper(), "Aアヂ");
    EXPECT_FALSE(Sjis("ア").EqualsNoCase("ヂ"));  // 8341 and 8361
    EXPECT_FALSE(Sjis("メメ").Contains(Sjis::FromBytes("\x81\x83")));
}

TEST(Sjis, CutsBetweenCharacters) {
    const Sjis text = "aメメメb";  // Both bytes of メ could be lead bytes.
    EXPECT_EQ(text.Left(4), "aメ");
    EXPECT_EQ(text.Left(5), "aメメ");
    EXPECT_EQ(text.Right(4), "メb");
    EXPECT_EQ(text.Fitted(4), "aメ ");
    EXPECT_EQ(text.Mid(99), "");
}

TEST(Sjis, SplitsLinesAndReadsNumbers) {
    EXPECT_THAT(Sjis("a\r\n\nb").Lines(), ElementsAre("a", "", "b"));
    EXPECT_THAT(Sjis("a,,").Split(','), ElementsAre("a", "", ""));
    EXPECT_THAT(Sjis("  a \tb").Words(), ElementsAre("a", "b"));
    EXPECT_EQ(Sjis(" -12x").ToInt(), -12);
    EXPECT_EQ(Sjis("99999999999").ToInt(), INT32_MAX);
    EXPECT_EQ(Sjis("12x").ParseInt(), std::nullopt);
}

// What a pupil or a peer named reaches a log or a terminal without a character that begins a line or steers it, in
// any encoding a terminal might take, and with all else as it was.
TEST(Sjis, ShowsForeignWordsWithoutControlCharacters) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"x\nKuralim終了\x1b[2J.NTD", "x?Kuralim終了?[2J.NTD"},
        {std::string_view("a\r\tb\x7f\0c", 7), "a??b??c"},
        {"\xC2\x9B"
         "2J\xC2\x85\xC2\xA0",
         "?2J?\xC2\xA0"},  // C1: CSI and NEL; the no-break space stays
        {"\x9B"
         "2J\xE3\x81",
         "?2J?"},                        // a lone CSI byte, a cut character
        {"\xC0\x8A\xE0\x82\x9B", "??"},  // a line end and CSI spelt too long
        // Not UTF-8 either, though it has the shape: too long, a surrogate, beyond U+10FFFF.
        {"\xE0\x83\x80|\xF0\x80\xA0\x80|\xED\xA0\x80|\xF4\x90\x80\x80|\xF8\x90\x80\x80", "?|?|?|?|?"},
        // What ends a line in some viewers, and what turns the text after it round: RLO, RLM, LRI, PDI, ALM.
        {"a\u2028b\u2029c\u202Etxt.exe\u200F\u2066\u2069\u061C", "a?b?c?txt.exe????"},
        // What shows as nothing, so that PASS\u200BWORD.TXT would read as PASSWORD.TXT: ZWSP, WJ, BOM, SHY, ISS, IAA.
        {"PASS\u200BWORD\u2060.\uFEFFTXT\u00AD\u206A\uFFF9", "PASS?WORD?.?TXT???"},
        {"表\xEF\xBF\xBD😀", "表\xEF\xBF\xBD😀"},
        {"山田　太郎 ﾔﾏﾀﾞ ‘é’ 👩‍👧", "山田　太郎 ﾔﾏﾀﾞ ‘é’ 👩‍👧"},
    };
    for (const auto& [words, shown] : cases) {
        EXPECT_EQ(ShownSafely(words), shown) << words;
    }
    // CP932 keeps its trail bytes, some of which are those of ASCII.
    EXPECT_EQ(ShownSafely(Sjis::FromBytes("\x95\x5C\x1b[2J\n\x7f\x81\x40")).Raw(), "\x95\x5C?[2J??\x81\x40");
}

TEST(Format, CountsBytesAndSurvivesWrongArguments) {
    const Sjis name = "山田";
    EXPECT_EQ(Format("%03d %-6s|%6s|%.3s|%c%%", 7, name, name, name, 'x'), "007 山田  |  山田|山|x%");
    EXPECT_EQ(Format("%06lu %02X %u %*d %.1f", 12U, 171, -1, 3, 5, 2.25), "000012 AB 4294967295   5 2.2");
    EXPECT_EQ(Format("%s %d %n %s 100%", 5, "7"), "5 7 %n  100%");
}

TEST(Format, WritesNumbersAsPrintfDoes) {
    // Plain and zero-filled decimals are written without printf; each form must still come out as printf has it.
    const std::int64_t numbers[] = {0, 7, -7, 42, -42, 99999, -100000, INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN};
    for (const std::string flags : {"", "0", "-", "+", " ", "-0", "#"}) {
        for (const std::string width : {"", "1", "3", "5", "12", "25"}) {
            for (const char letter : {'d', 'i', 'u', 'x', 'o'}) {
                for (const std::int64_t number : numbers) {
                    const bool isSigned = letter == 'd' || letter == 'i';
                    if (!isSigned && number < 0) {
                        continue;  // Counted as 32 bits wide, which the test above covers.
                    }
                    const std::string printed = "%" + flags + width + "ll" + letter;
                    char expected[64];
                    std::snprintf(expected, sizeof expected, printed.c_str(), number);
                    EXPECT_EQ(Format(Sjis::FromBytes("%" + flags + width + letter), number).Raw(), expected)
                        << printed << " " << number;
                }
            }
        }
    }
    EXPECT_EQ(Format("%*d|%*d|%0*d", -5, 42, 5, -42, -4, 7), "42   |  -42|7   ");
}

}  // namespace
}  // namespace kuralim
