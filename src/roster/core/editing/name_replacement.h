#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "roster/core/files/roster_files.h"

namespace kuralim::roster {

struct NamePair {
    /// Without blanks.
    Sjis kana;
    Sjis kanji;

    friend auto operator<=>(const NamePair&, const NamePair&) = default;
};

/// In the order of the file; lines that lack either name are left out.
std::vector<NamePair> ReadNamePairs(const Sjis& text);

/// Gives the position of the name to use, or nothing to leave the member as they are.
using ChooseKanjiName = std::function<std::optional<std::size_t>(const Sjis& question, const std::vector<Sjis>& names)>;

/// Renames the members of the classes in all three rosters. Each pair is used once.
Status ApplyNamePairs(const School& school, const ClassRange& range, const std::vector<NamePair>& pairs,
                      const ChooseKanjiName& choose);

}  // namespace kuralim::roster
