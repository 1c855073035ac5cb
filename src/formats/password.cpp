#include "formats/password.h"

#include <numeric>

#include "base/format.h"
#include "formats/base64.h"

namespace kuralim {
namespace {

constexpr std::size_t kPrefixSize = 2;

Sjis CheckDigits(const Sjis& text) {
    const ByteView bytes = text.View();
    return Format("%02X", std::accumulate(bytes.begin(), bytes.end(), 0U) & 0xffU);
}

}  // namespace

Sjis AddCheckPrefix(const Sjis& text) {
    return CheckDigits(text) + text;
}

std::optional<Sjis> VerifyCheckPrefix(const Sjis& prefixed) {
    Sjis text = prefixed.Mid(kPrefixSize);
    if (!prefixed.StartsWithNoCase(CheckDigits(text))) {
        return std::nullopt;
    }
    return text;
}

Sjis EncodePassword(const Sjis& password) {
    if (password.empty()) {
        return {};
    }
    const std::size_t groups = password.size() / 3 + 2;
    return Sjis::FromBytes(EncodeBase64(AddCheckPrefix(password).Fitted(groups * 3, '\0').Raw()));
}

std::optional<Sjis> DecodePassword(const Sjis& encoded) {
    return VerifyCheckPrefix(Sjis::FromField(AsBytes(DecodeBase64(encoded.Raw()))));
}

}  // namespace kuralim
