#include "formats/numbered_key.h"

#include "base/format.h"

namespace kuralim {

std::optional<std::int32_t> NumberedKey(const Sjis& key, const Sjis& prefix) {
    if (!key.StartsWithNoCase(prefix)) {
        return std::nullopt;
    }
    const Sjis digits = key.Mid(prefix.size());
    const std::optional<std::int32_t> number = digits.IsDigits() ? digits.ParseInt() : std::nullopt;
    if (!number || *number <= 0 || Format("%07d", *number) != digits) {
        return std::nullopt;
    }
    return number;
}

}  // namespace kuralim
