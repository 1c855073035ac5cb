#include "roster/core/editing/names.h"

#include <algorithm>

#include "formats/japanese_text.h"

namespace kuralim::roster {

Sjis NormalizeMemberName(const Sjis& name) {
    const Sjis blank = "　";
    const Sjis spaced = name.Replaced("\"", "").Replaced(",", "").Replaced(blank, " ");
    Sjis joined = Join(spaced.Words(" "), blank).Left(kLongestName);
    const std::size_t title = joined.Find("先生", joined.CharSizeAt(0));
    if (!spaced.Contains(" ") && title != Sjis::npos) {
        joined = (joined.Mid(0, title) + blank + joined.Mid(title)).Left(kLongestName);
    }
    return joined;
}

bool IsSameName(const Sjis& left, const Sjis& right) {
    return RemoveBlanks(left) == RemoveBlanks(right);
}

bool IsBlankName(const Sjis& name) {
    return RemoveBlanks(name).empty();
}

Sjis BeforeControl(const Sjis& text) {
    const ByteView bytes = text.View();
    return text.Mid(
        0, std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte < ' '; }) - bytes.begin());
}

}  // namespace kuralim::roster
