#pragma once

#include <optional>

#include "base/sjis.h"

// The stored form of passwords. It has no key: it hides a password from a glance, and is no cipher.

namespace kuralim {

/// Puts the low byte of the text's byte sum in front of it, as two hexadecimal digits.
Sjis AddCheckPrefix(const Sjis& text);
/// The text without its prefix, or nothing when the prefix does not match.
std::optional<Sjis> VerifyCheckPrefix(const Sjis& prefixed);

/// Base64 of the prefixed password and two to four zero bytes, so it never ends in "=". Empty stays empty.
Sjis EncodePassword(const Sjis& password);
/// Nothing for an empty or damaged text.
std::optional<Sjis> DecodePassword(const Sjis& encoded);

}  // namespace kuralim
