#pragma once

#include <string>
#include <string_view>

namespace kuralim {

/// Standard Base64 on one line, padded with "=".
std::string EncodeBase64(std::string_view bytes);

/// Passes over line ends and everything else outside the alphabet. "=" ends a group as padding, and is passed over
/// where it cannot be.
std::string DecodeBase64(std::string_view text);

}  // namespace kuralim
