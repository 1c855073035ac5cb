#pragma once

#include "base/sjis.h"

namespace kuralim::server {

/// Removes a mailing list's tag, such as "[list 12] ", from the front of a subject or from behind its "Re:".
/// `rule` is a board's DeleteSubject: empty for none, "default" for any tag in brackets, or the tag with "*" for
/// what varies.
Sjis without_list_tag(const Sjis& subject, const Sjis& rule);

/// Removes control characters, and cuts a value that is too long for a list.
Sjis header_clean_value(const Sjis& value);

}  // namespace kuralim::server
