#pragma once

#include "base/sjis.h"

namespace kuralim {

/// An address with the name shown for it, either of them empty.
struct NamedMailAddress {
    Sjis name;
    Sjis address;
};

/// Splits "name <address>", "address (name)" or a bare address, as mail headers and the tags FRMX and TOXI hold it,
/// the one reading that the gateway and the client share. Of several angle brackets the last one counts, which also
/// makes it the reader of message ids; blanks inside the brackets go. The name comes without the double quotes of
/// quoted strings, the backslashes that escape within them and single quotes, and neither has blanks around it.
/// Encoded words are not touched.
NamedMailAddress SplitMailAddress(const Sjis& field);

}  // namespace kuralim
