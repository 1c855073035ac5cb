#pragma once

#include "base/sjis.h"

namespace kuralim::roster {

inline constexpr std::size_t kLongestName = 20;
inline constexpr std::size_t kLongestPassword = 14;
inline constexpr std::size_t kLongestClassName = 10;

/// A name as the roster stores it: one full-width blank between its parts, and no quote or comma.
Sjis NormalizeMemberName(const Sjis& name);

/// Whatever their blanks.
bool IsSameName(const Sjis& left, const Sjis& right);

bool IsBlankName(const Sjis& name);

/// Up to the first control character.
Sjis BeforeControl(const Sjis& text);

}  // namespace kuralim::roster
