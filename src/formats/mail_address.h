#pragma once

#include "base/sjis.h"

namespace kuralim {

/// An address with the name shown for it, either of them empty.
struct NamedMailAddress {
    Sjis name;
    Sjis address;
};

/// Splits "name <address>", "address (name)" or a bare address, as mail headers and the tags FRMX and TOXI hold it,
/// the one reading that the gateway and the client share. The name is what comes before the first "<" without double
/// and single quotes, within a quoted string a backslash giving the character after it; the address is what the last
/// "<" holds up to its ">", without blanks, which also makes it the reader of message ids. In the other form the name
/// is what follows the last "(" without ")". Blanks and tabs at the start of the field are skipped, blanks at the end
/// of either part cut; encoded words are not touched.
NamedMailAddress SplitMailAddress(const Sjis& field);

}  // namespace kuralim
