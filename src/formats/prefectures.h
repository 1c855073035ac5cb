#pragma once

#include <vector>

#include "base/sjis.h"

namespace kuralim {

inline constexpr int kNoPrefecture = 99;

/// The 47 names in the order of their JIS X 0401 codes, which count from 1.
const std::vector<Sjis>& Prefectures();

/// The code of a name written in full, with its 都, 道, 府 or 県; else `kNoPrefecture`.
int PrefectureCode(const Sjis& name);

/// A prefecture without its 都, 府 or 県; any other text as it is.
Sjis ShortPrefecture(const Sjis& name);

}  // namespace kuralim
