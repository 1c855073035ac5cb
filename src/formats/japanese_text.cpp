#include "formats/japanese_text.h"

#include <algorithm>
#include <vector>

#include "base/cp932.h"

namespace kuralim {
namespace {

using Code = std::uint16_t;

constexpr Code kWideBlank = 0x8140;
constexpr Code kLastWideLatin = 0x829A;
constexpr Code kLastBeforeKanji = 0x889E;
/// From a printable ASCII character to its full-width form in Unicode.
constexpr int kWideAsciiOffset = u'Ａ' - u'A';

bool IsBlank(Code code) {
    return code == ' ' || code == kWideBlank;
}

bool IsKatakana(char16_t character) {
    return character >= u'ァ' && character <= u'ヶ';
}

/// Replaces the characters for which `convert` gives a text; all others keep their bytes.
template <class Convert>
Sjis Converted(const Sjis& text, Convert convert) {
    Sjis result;
    for (const Code code : text.Codes()) {
        if (const Sjis replacement = convert(Cp932ToUnicode(code)); !replacement.empty()) {
            result += replacement;
        } else {
            result.AppendCode(code);
        }
    }
    return result;
}

template <class Predicate>
Sjis WithoutTrailing(const Sjis& text, Predicate isUnwanted) {
    std::vector<Code> codes = text.Codes();
    std::size_t size = text.size();
    for (; codes.size() > 1 && isUnwanted(codes.back()); codes.pop_back()) {
        size -= codes.back() > 0xFF ? 2 : 1;
    }
    return text.Mid(0, size);
}

Sjis Character(int unicode) {
    return Sjis().AppendCode(UnicodeToCp932(static_cast<char32_t>(unicode)));
}

Sjis Counterpart(char16_t character, std::u16string_view from, std::u16string_view to) {
    const std::size_t index = from.find(character);
    return index == std::u16string_view::npos ? Sjis() : Character(to[index]);
}

Sjis HalfWidthKana(char16_t character) {
    static const std::vector<Sjis> katakana =
        Sjis(
            "ｧ ｱ ｨ ｲ ｩ ｳ ｪ ｴ ｫ ｵ ｶ ｶﾞ ｷ ｷﾞ ｸ ｸﾞ ｹ ｹﾞ ｺ ｺﾞ ｻ ｻﾞ ｼ ｼﾞ ｽ ｽﾞ ｾ ｾﾞ ｿ ｿﾞ "
            "ﾀ ﾀﾞ ﾁ ﾁﾞ ｯ ﾂ ﾂﾞ ﾃ ﾃﾞ ﾄ ﾄﾞ ﾅ ﾆ ﾇ ﾈ ﾉ ﾊ ﾊﾞ ﾊﾟ ﾋ ﾋﾞ ﾋﾟ ﾌ ﾌﾞ ﾌﾟ ﾍ ﾍﾞ ﾍﾟ ﾎ ﾎﾞ ﾎﾟ "
            "ﾏ ﾐ ﾑ ﾒ ﾓ ｬ ﾔ ｭ ﾕ ｮ ﾖ ﾗ ﾘ ﾙ ﾚ ﾛ ﾜ ﾜ ｲ ｴ ｦ ﾝ ｳﾞ ｶ ｹ")
            .Words();
    return IsKatakana(character) ? katakana.at(character - u'ァ') : Counterpart(character, u"ー、。", u"ｰ､｡");
}

}  // namespace

Sjis FitText(const Sjis& text, std::size_t width, CutMark mark) {
    const Sjis trimmed = TrimBlanks(text);
    if (trimmed.size() <= width || mark == CutMark::None || width < 2) {
        return trimmed.Left(width);
    }
    return trimmed.Left(width - 2) + "..";
}

Sjis ShortenText(const Sjis& text, std::size_t width) {
    constexpr std::size_t kHead = 3;
    if (text.size() <= width) {
        return text;
    }
    return text.Left(kHead) + ".." + text.Right(std::max(width, kHead + 2) - kHead - 2);
}

Sjis TrimBlanks(const Sjis& text) {
    return WithoutTrailing(text, IsBlank);
}

Sjis RemoveBlanks(const Sjis& text) {
    Sjis result;
    for (const Code code : text.Codes()) {
        if (!IsBlank(code)) {
            result.AppendCode(code);
        }
    }
    return result;
}

Reading CheckReading(const Sjis& text) {
    Reading reading = Reading::Valid;
    for (const Code code : text.Codes()) {
        const char16_t character = Cp932ToUnicode(code);
        if (code > kLastBeforeKanji || (character >= u'｡' && character <= u'ﾟ')) {
            return Reading::Invalid;
        }
        if (IsKatakana(character)) {
            reading = Reading::HasKatakana;
        }
    }
    return reading;
}

Sjis KatakanaToHiragana(const Sjis& text) {
    return Converted(text, [](char16_t character) {
        if (character >= u'ァ' && character <= u'ン') {
            return Character(character - u'ァ' + u'ぁ');
        }
        return Counterpart(character, u"ヴヵヶ", u"ぶかけ");
    });
}

Sjis ToHalfWidthKana(const Sjis& text) {
    return Converted(text, HalfWidthKana);
}

Sjis ToHalfWidthKanaAll(const Sjis& text) {
    return Converted(text, [](char16_t character) { return character == u'　' ? " " : HalfWidthKana(character); });
}

Sjis ToSingleByte(const Sjis& text) {
    return Converted(ToHalfWidthKanaAll(text), [](char16_t character) {
        if (character >= u'！' && character <= u'～') {
            return Character(character - kWideAsciiOffset);
        }
        return Counterpart(character, u"‐’”‘￥￣・「」゛゜", u"-'\"`\\~･｢｣ﾞﾟ");
    });
}

Sjis ToFullWidth(const Sjis& text) {
    constexpr std::u16string_view kWideForms =
        u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテト"
        u"ナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
    static_assert(kWideForms.size() == u'ﾟ' - u'｡' + 1);
    return Converted(text, [&](char16_t character) {
        return character >= u'｡' && character <= u'ﾟ' ? Character(kWideForms[character - u'｡']) : Sjis();
    });
}

Sjis ToWideDigits(int number) {
    return Converted(Sjis::Number(number), [](char16_t digit) { return Character(digit + kWideAsciiOffset); });
}

bool HasWideLetters(const Sjis& text) {
    return std::ranges::any_of(text.Codes(), [](Code code) { return code > kLastWideLatin; });
}

bool HasDbcs(const Sjis& text) {
    return text.Codes().size() != text.size();
}

Sjis NormalizePeriods(const Sjis& text) {
    return Converted(text, [](char16_t character) { return Counterpart(character, u",､｡", u"..."); });
}

Sjis TrimPeriods(const Sjis& text) {
    return WithoutTrailing(text, [](Code code) { return code == '.'; });
}

bool CheckMailAddress(const Sjis& text) {
    return text.Contains("@") && !text.StartsWith("@") && !text.EndsWith("@");
}

}  // namespace kuralim
