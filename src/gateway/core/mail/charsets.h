#pragma once

#include <string>
#include <string_view>

#include "base/sjis.h"

// Between the school's Shift-JIS and the character sets of Internet mail. What cannot be converted becomes "〓".

namespace kuralim::gateway {

/// Whether the text holds anything but ASCII.
bool HasMultibyte(const Sjis& text);

/// Whether ISO-2022-JP carries every character: JIS X 0208 lacks NEC's and IBM's extensions (①, ㈱, 髙, 﨑) unless
/// they have a twin in it, and the school's own characters.
bool FitsJis(const Sjis& text);

/// ISO-2022-JP that ends in ASCII mode. It has no half-width katakana, so they are widened; an extension goes as its
/// twin, and what FitsJis refuses as "〓".
std::string SjisToJis(const Sjis& text);

/// For mail that ISO-2022-JP cannot carry. The school's own characters become "〓".
std::string SjisToUtf8(const Sjis& text);

/// Bytes outside the escapes stay as they are, so plain Shift-JIS passes through. Each line starts in ASCII mode.
/// The characters of a set that ISO-2022-JP lacks (JIS X 0212, GB 2312, ...) become "〓" until the next escape; no
/// escape reaches the text.
Sjis JisToSjis(std::string_view text);

/// Text in the named character set, by any of the labels that browsers and mail programs know it by. Without a name,
/// or with one that nothing knows, it is read as FromUndeclared.
Sjis FromCharset(std::string_view text, const Sjis& charset);

/// Text that names no character set, such as a header field or a body without a charset: UTF-8 when it is valid
/// UTF-8 with a character beyond ASCII, as current mail programs send it; ISO-2022-JP when it holds its escapes;
/// EUC-JP when it is EUC-JP and would read as Shift-JIS only with half-width katakana or characters CP932 lacks; else
/// Shift-JIS.
Sjis FromUndeclared(std::string_view text);

/// Without control bytes other than those in `kept`, and with "〓" for half characters and for codes that CP932 does
/// not have: safe to store in a record or a note.
Sjis WithoutControlBytes(const Sjis& text, std::string_view kept = {});

}  // namespace kuralim::gateway
