#pragma once

#include <string>
#include <string_view>

#include "base/sjis.h"

namespace kuralim::gateway {

/// What a display name may hold only between double quotes.
inline constexpr std::string_view kNameSpecials = "()<>[]:;@\\,.\"";

/// Takes the first line off `text`, without its LF or CR LF.
std::string_view TakeLine(std::string_view& text);

std::string QuotedPrintableDecode(std::string_view text);

/// A header text in ASCII: the words before the first Japanese one stay, and the rest becomes one encoded word, in
/// ISO-2022-JP where that carries it (FitsJis), else in UTF-8.
Sjis EncodeWordB(const Sjis& text);
/// The same for a display name: where the words before the Japanese one hold what a name must not hold bare (a comma,
/// a dot, ...), the whole name becomes the encoded word, since quotes would hide an encoded word from its reader.
Sjis EncodeNameB(const Sjis& name);

/// Replaces each encoded word by its text. Words of one charset and encoding with only blanks between are read as
/// one; everything else between words stays, blanks included.
Sjis DecodeWords(const Sjis& text);

}  // namespace kuralim::gateway
