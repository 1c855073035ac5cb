#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"

namespace kuralim {

/// Opens the C library's converters for CP932, which every program needs before it reads any text; a failure says
/// what is missing. Converting a character where they cannot be opened ends the program: text would be lost.
Status OpenCp932Converters();

/// Single characters between CP932 (one byte, or lead * 256 + trail) and Unicode. Each gives 0 where the other side
/// has no such character. Safe from any thread.
char16_t Cp932ToUnicode(std::uint16_t code);
std::uint16_t UnicodeToCp932(char32_t character);

/// Where text shows that it is not CP932: when the whole text reads as UTF-8, its first character of more than one
/// byte; else the first byte that CP932 cannot read. UTF-8 often passes for CP932 by chance; CP932 hardly ever for
/// UTF-8, because most of its first bytes cannot begin a UTF-8 character.
std::optional<std::size_t> FindNotCp932(std::string_view bytes);

}  // namespace kuralim
