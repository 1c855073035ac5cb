#pragma once

#include "base/sjis.h"

namespace kuralim::client {

/// "Name<address>", as the tags FRMX and TOXI hold it.
struct NamedAddress {
    Sjis name;
    Sjis address;
};

/// Read as the gateway reads it (`SplitMailAddress`): the name without its quotes, as the mail list shows it.
NamedAddress SplitAddress(const Sjis& field);

struct CleanedAddress {
    Sjis text;
    bool isValid = false;
};

/// Mends the slips that children make when they type an address: full-width letters, blanks, commas and a final full
/// stop. One with kana or kanji is left as it is.
CleanedAddress CleanMailAddress(const Sjis& typed);

}  // namespace kuralim::client
