#include "formats/japanese_text.h"

#include <gtest/gtest.h>

#include "formats/prefectures.h"

namespace kuralim {
namespace {

TEST(JapaneseText, CutsBetweenCharacters) {
    EXPECT_EQ(FitText("あいうえお　 ", 10, CutMark::Dots), "あいうえお");
    EXPECT_EQ(FitText("aあいうえお", 10, CutMark::Dots), "aあいう..");
    EXPECT_EQ(FitText("aあいうえお", 10, CutMark::None), "aあいうえ");
    EXPECT_EQ(FitText("　　", 10, CutMark::None), "　");
    EXPECT_EQ(ShortenText("A:\\発表\\あさがお", 12), "A:\\..さがお");
}

TEST(JapaneseText, ConvertsKana) {
    EXPECT_EQ(KatakanaToHiragana("ヴァイオリン、ミムヵヶ"), "ぶぁいおりん、みむかけ");
    EXPECT_EQ(ToHalfWidthKana("ガッコウ　パーク。がヴヶ"), "ｶﾞｯｺｳ　ﾊﾟｰｸ｡がｳﾞｹ");
    EXPECT_EQ(ToHalfWidthKanaAll("ポ　ン"), "ﾎﾟ ﾝ");
    EXPECT_EQ(ToSingleByte("ａＺ０＠＿．－　字"), "aZ0@_.- 字");
    EXPECT_EQ(ToWideDigits(40), "４０");
}

TEST(JapaneseText, ChecksReadings) {
    EXPECT_EQ(CheckReading("がっこう1aー"), Reading::Valid);
    EXPECT_EQ(CheckReading("ガッコウ"), Reading::HasKatakana);
    EXPECT_EQ(CheckReading("ガ学校"), Reading::Invalid);
    EXPECT_EQ(CheckReading("ｶﾞｯｺｳ"), Reading::Invalid);
}

TEST(JapaneseText, NeverTakesATrailByteForASign) {
    // "　" ends in the byte of "@", and "い" and "う" in those of "｢" and "､".
    EXPECT_FALSE(CheckMailAddress("a　b"));
    EXPECT_EQ(NormalizePeriods("う,ぃ､｡"), "う.ぃ..");
}

TEST(Prefectures, HaveTheirCodesAndShortForms) {
    EXPECT_EQ(PrefectureCode("東京都"), 13);
    EXPECT_EQ(PrefectureCode("沖縄県"), 47);
    EXPECT_EQ(PrefectureCode("東京"), kNoPrefecture);
    EXPECT_EQ(ShortPrefecture("神奈川県"), "神奈川");
    EXPECT_EQ(ShortPrefecture("北海道"), "北海道");
    EXPECT_EQ(ShortPrefecture("外国"), "外国");
}

}  // namespace
}  // namespace kuralim
