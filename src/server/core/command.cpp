#include "server/core/command.h"

#include <algorithm>

namespace kuralim::server {

Command Command::parse(const Sjis& line) {
    // Far above every real code, and low enough to add a refusal's offset to.
    constexpr int kMaxCode = 999999999;
    constexpr std::string_view kLineEnds("\r\n\0", 3);
    const Sjis trimmed = line.Mid(0, line.Raw().find_first_of(kLineEnds)).Trimmed(" \t");
    const std::size_t digits = std::min(trimmed.Raw().find_first_not_of("0123456789"), trimmed.size());
    if (digits == 0) {
        return {kNoCode, trimmed};
    }
    return {std::min(trimmed.ToInt(), kMaxCode), arg_field(trimmed.Mid(digits), 2)};
}

}  // namespace kuralim::server
