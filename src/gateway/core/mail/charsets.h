#pragma once

#include <string>
#include <string_view>

#include "base/sjis.h"

// Between the school's Shift-JIS and the character sets of Internet mail. What cannot be converted becomes "〓".

namespace kuralim::gateway {

/// Whether the text holds anything but ASCII.
bool HasMultibyte(const Sjis& text);

/// ISO-2022-JP that ends in ASCII mode. It has no half-width katakana, so they are widened.
std::string SjisToJis(const Sjis& text);

/// Bytes outside the escapes stay as they are, so plain Shift-JIS passes through. Each line starts in ASCII mode.
Sjis JisToSjis(std::string_view text);

/// Text in the named character set. Without a name, or with an unknown one, it is taken for ISO-2022-JP.
Sjis FromCharset(std::string_view text, const Sjis& charset);

/// Without control bytes other than those in `kept`, and without half characters: safe to store in a record or a note.
Sjis WithoutControlBytes(const Sjis& text, std::string_view kept = {});

}  // namespace kuralim::gateway
