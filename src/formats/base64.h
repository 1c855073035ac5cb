#pragma once

#include <string>
#include <string_view>

namespace kuralim {

/// Standard Base64 on one line, padded with "=".
std::string EncodeBase64(std::string_view bytes);

/// Decodes up to the first "=", passing over line ends and everything else outside the alphabet.
std::string DecodeBase64(std::string_view text);

}  // namespace kuralim
