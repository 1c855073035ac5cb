#pragma once

#include <cstdint>
#include <optional>

#include "base/sjis.h"

namespace kuralim {

/// The number of a key that is `prefix` and a number as "%07d" writes it ("BBS0000012", "MAIL0000012"; case aside),
/// as the posts, mails and bookmarks of the settings files are named. Nothing for any other key: 0, a sign, blanks,
/// junk or a number written shorter or longer are no number that is given out, and taking one as such would mix it up
/// with the entry that has it.
std::optional<std::int32_t> NumberedKey(const Sjis& key, const Sjis& prefix);

}  // namespace kuralim
