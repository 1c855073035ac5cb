#include "editor/core/text/kana_input.h"

#include <optional>
#include <string_view>

#include "base/cp932.h"

namespace kuralim::editor {
namespace {

constexpr std::uint16_t kFirstHalfWidth = 0xA1;
constexpr std::uint16_t kVoicedMark = 0xDE;
constexpr std::uint16_t kSemiVoicedMark = 0xDF;

/// In the order of the half-width codes.
constexpr std::u16string_view kFullWidth =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテト"
    u"ナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
constexpr std::u16string_view kVoiceable = u"カキクケコサシスセソタチツテトハヒフヘホウ";
constexpr std::u16string_view kSemiVoiceable = u"ハヒフヘホ";
static_assert(kFullWidth.size() == kSemiVoicedMark - kFirstHalfWidth + 1);

bool IsHalfWidthKana(std::uint16_t code) {
    return code >= kFirstHalfWidth && code <= kSemiVoicedMark;
}

std::uint16_t Widen(std::uint16_t code) {
    return IsHalfWidthKana(code) ? UnicodeToCp932(kFullWidth[code - kFirstHalfWidth]) : code;
}

/// The one character that a half-width katakana and a mark make together.
std::optional<std::uint16_t> Joined(std::uint16_t kana, std::uint16_t mark) {
    if (!IsHalfWidthKana(kana)) {
        return std::nullopt;
    }
    const char16_t wide = kFullWidth[kana - kFirstHalfWidth];
    if (mark == kVoicedMark && kVoiceable.find(wide) != std::u16string_view::npos) {
        return UnicodeToCp932(wide == u'ウ' ? u'ヴ' : wide + 1);
    }
    if (mark == kSemiVoicedMark && kSemiVoiceable.find(wide) != std::u16string_view::npos) {
        return UnicodeToCp932(wide + 2);
    }
    return std::nullopt;
}

}  // namespace

Sjis WidenKana(const Sjis& text, bool autoDakuon) {
    const std::vector<std::uint16_t> codes = text.Codes();
    Sjis wide;
    for (std::size_t index = 0; index < codes.size(); ++index) {
        const std::uint16_t code = codes[index];
        const std::uint16_t mark = autoDakuon && index + 1 < codes.size() ? codes[index + 1] : 0;
        const std::optional<std::uint16_t> joined = Joined(code, mark);
        wide.AppendCode(joined.value_or(Widen(code)));
        if (joined || (IsHalfWidthKana(code) && mark == kVoicedMark)) {
            ++index;
        }
    }
    return wide;
}

KanaTyper::Typed KanaTyper::Type(std::uint16_t code) {
    const std::optional<std::uint16_t> joined = m_autoDakuon ? Joined(m_previous, code) : std::nullopt;
    m_previous = code;
    return {joined.value_or(Widen(code)), joined.has_value()};
}

}  // namespace kuralim::editor
