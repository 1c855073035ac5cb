#pragma once

#include <cstdint>

namespace kuralim {

/// Single characters between CP932 (one byte, or lead * 256 + trail) and Unicode. Each gives 0 where the other side
/// has no such character. Safe from any thread.
char16_t Cp932ToUnicode(std::uint16_t code);
std::uint16_t UnicodeToCp932(char32_t character);

}  // namespace kuralim
