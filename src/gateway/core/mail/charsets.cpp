#include "gateway/core/mail/charsets.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/cp932.h"
#include "formats/japanese_text.h"

namespace kuralim::gateway {
namespace {

constexpr std::uint16_t kGeta = 0x81AC;
constexpr std::uint16_t kGetaInJis = 0x222E;
constexpr std::uint8_t kLastLeadWithJisCode = 0xEF;
constexpr char kShiftOut = 0x0E;
constexpr char kShiftIn = 0x0F;
constexpr std::string_view kToKanji = "\x1B$B";
constexpr std::string_view kToAscii = "\x1B(B";

/// What the bytes between escapes mean. The unknown sets are those ISO-2022-JP-1 and -2 add, of one or two bytes.
enum class JisMode { Ascii, Kanji, Kana, UnknownSingle, UnknownDouble };

bool IsJisByte(char byte) {
    return byte >= 0x21 && byte <= 0x7E;
}

// Each lead byte of Shift-JIS holds two rows of JIS.
std::uint16_t JisCode(std::uint16_t sjis) {
    const int lead = sjis >> 8;
    const int trail = sjis & 0xFF;
    if (lead > kLastLeadWithJisCode) {
        return kGetaInJis;
    }
    const bool secondRow = trail >= 0x9F;
    const int row = (lead - (lead < 0xE0 ? 0x81 : 0xC1)) * 2 + 0x21 + secondRow;
    const int cell = secondRow ? trail - 0x7E : trail - (trail < 0x80 ? 0x1F : 0x20);
    return static_cast<std::uint16_t>(row << 8 | cell);
}

/// Whether the character has a code in JIS X 0208, the only double-byte set of ISO-2022-JP. NEC's row 13 and the IBM
/// extensions have none, although their codes convert.
bool IsInJisX0208(std::uint16_t sjis) {
    if (sjis <= 0xFF || (sjis >> 8) > kLastLeadWithJisCode || Cp932ToUnicode(sjis) == 0) {
        return false;
    }
    const int row = (JisCode(sjis) >> 8) - 0x20;
    return (row >= 1 && row <= 8) || (row >= 16 && row <= 84);
}

/// The code to send in ISO-2022-JP: the character's own, or that of its twin in JIS X 0208 (NEC's ∵ is also 0x81E6);
/// nothing when it has neither.
std::optional<std::uint16_t> JisCarried(std::uint16_t sjis) {
    if (IsInJisX0208(sjis)) {
        return sjis;
    }
    const std::uint16_t twin = UnicodeToCp932(Cp932ToUnicode(sjis));
    return IsInJisX0208(twin) ? std::optional(twin) : std::nullopt;
}

std::uint16_t SjisCode(int row, int cell) {
    const int lead = (row - 0x21) / 2 + (row < 0x5F ? 0x81 : 0xC1);
    const int trail = row % 2 == 0 ? cell + 0x7E : cell + (cell < 0x60 ? 0x1F : 0x20);
    return static_cast<std::uint16_t>(lead << 8 | trail);
}

constexpr char kSingleShiftTwo = 'N';
constexpr char kSingleShiftThree = 'O';

/// An escape sequence that designates a set: ESC, intermediate bytes, a final byte; or a single shift. Any other ESC
/// goes alone.
std::size_t EscapeLength(std::string_view text) {
    if (text.size() > 1 && (text[1] == kSingleShiftTwo || text[1] == kSingleShiftThree)) {
        return 2;
    }
    std::size_t length = 1;
    while (length < text.size() && text[length] >= 0x20 && text[length] <= 0x2F) {
        ++length;
    }
    return length > 1 && length < text.size() && text[length] >= 0x30 && text[length] <= 0x7E ? length + 1 : 1;
}

/// The mode that an escape switches to; nothing for one that leaves the mode as it is, such as a character set
/// designated for a shift that ISO-2022-JP never makes, or an announcer such as "ESC & @".
std::optional<JisMode> ModeOfEscape(std::string_view escape) {
    constexpr std::pair<std::string_view, JisMode> kEscapes[] = {
        {kToKanji, JisMode::Kanji},  {"\x1B$@", JisMode::Kanji}, {"\x1B$(B", JisMode::Kanji},
        {"\x1B$(@", JisMode::Kanji}, {kToAscii, JisMode::Ascii}, {"\x1B(J", JisMode::Ascii},
        {"\x1B(I", JisMode::Kana}};
    for (const auto& [known, mode] : kEscapes) {
        if (escape == known) {
            return mode;
        }
    }
    // Any other set in place of ASCII, such as JIS X 0212 ("ESC $ ( D") or GB 2312 ("ESC $ A"): its characters are
    // none that a note can show.
    if (escape.size() >= 3 && escape[1] == '(') {
        return JisMode::UnknownSingle;
    }
    if (escape.size() == 3 && escape[1] == '$' && escape[2] >= 0x40) {
        return JisMode::UnknownDouble;
    }
    if (escape.size() >= 4 && escape[1] == '$' && escape[2] == '(') {
        return JisMode::UnknownDouble;
    }
    return std::nullopt;
}

enum class Reading { Iconv, Jis, ShiftJis, Undeclared };

struct Encoding {
    Reading reading;
    std::string_view iconvName;
    /// The labels that browsers and mail programs share for it, each between blanks.
    std::string_view labels;
};

// Shift-JIS and ISO-2022-JP are read here, with the vendor characters that iconv refuses under those names. ASCII
// has no 8-bit bytes of its own, so where they come, the text is read as if it named no charset.
constexpr Encoding kEncodings[] = {
    {Reading::Iconv, "UTF-8", " unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8 "},
    {Reading::Iconv, "IBM866", " 866 cp866 csibm866 ibm866 "},
    {Reading::Iconv, "ISO-8859-2",
     " csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2 "},
    {Reading::Iconv, "ISO-8859-3",
     " csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3 "},
    {Reading::Iconv, "ISO-8859-4",
     " csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4 "},
    {Reading::Iconv, "ISO-8859-5",
     " csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988 "},
    {Reading::Iconv, "ISO-8859-6",
     " arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e iso-8859-6-i "
     "iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987 "},
    {Reading::Iconv, "ISO-8859-7",
     " csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 "
     "iso_8859-7:1987 sun_eu_greek "},
    {Reading::Iconv, "ISO-8859-8",
     " csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 "
     "iso_8859-8:1988 visual csiso88598i iso-8859-8-i logical "},
    {Reading::Iconv, "ISO-8859-10", " csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6 "},
    {Reading::Iconv, "ISO-8859-13", " iso-8859-13 iso8859-13 iso885913 "},
    {Reading::Iconv, "ISO-8859-14", " iso-8859-14 iso8859-14 iso885914 "},
    {Reading::Iconv, "ISO-8859-15", " csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9 "},
    {Reading::Iconv, "ISO-8859-16", " iso-8859-16 "},
    {Reading::Iconv, "KOI8-R", " cskoi8r koi koi8 koi8-r koi8_r "},
    {Reading::Iconv, "KOI8-U", " koi8-ru koi8-u "},
    {Reading::Iconv, "MACINTOSH", " csmacintosh mac macintosh x-mac-roman "},
    {Reading::Iconv, "CP874", " dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874 "},
    {Reading::Iconv, "CP1250", " cp1250 windows-1250 x-cp1250 "},
    {Reading::Iconv, "CP1251", " cp1251 windows-1251 x-cp1251 "},
    {Reading::Iconv, "CP1252",
     " cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 iso_8859-1 iso_8859-1:1987 l1 "
     "latin1 windows-1252 x-cp1252 "},
    {Reading::Iconv, "CP1253", " cp1253 windows-1253 x-cp1253 "},
    {Reading::Iconv, "CP1254",
     " cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
     "windows-1254 x-cp1254 "},
    {Reading::Iconv, "CP1255", " cp1255 windows-1255 x-cp1255 "},
    {Reading::Iconv, "CP1256", " cp1256 windows-1256 x-cp1256 "},
    {Reading::Iconv, "CP1257", " cp1257 windows-1257 x-cp1257 "},
    {Reading::Iconv, "CP1258", " cp1258 windows-1258 x-cp1258 "},
    {Reading::Iconv, "MAC-CYRILLIC", " x-mac-cyrillic x-mac-ukrainian "},
    {Reading::Iconv, "GBK", " chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk "},
    {Reading::Iconv, "GB18030", " gb18030 "},
    {Reading::Iconv, "BIG5-HKSCS", " big5 big5-hkscs cn-big5 csbig5 x-x-big5 "},
    {Reading::Iconv, "EUC-JP-MS", " cseucpkdfmtjapanese euc-jp x-euc-jp "},
    {Reading::Iconv, "CP949",
     " cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 "
     "windows-949 "},
    {Reading::Iconv, "UTF-16BE", " unicodefffe utf-16be "},
    {Reading::Iconv, "UTF-16LE", " csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le "},
    {Reading::ShiftJis, {}, " csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis cp932 "},
    {Reading::Jis, {}, " csiso2022jp iso-2022-jp iso-2022-jp-1 iso-2022-jp-2 iso-2022-jp-3 "},
    {Reading::Undeclared, {}, " us-ascii ascii ansi_x3.4-1968 "},
};

const Encoding* EncodingOf(const Sjis& charset) {
    const std::string label = " " + charset.Trimmed().Lower().Raw() + " ";
    for (const Encoding& encoding : kEncodings) {
        if (label.size() > 2 && encoding.labels.find(label) != std::string_view::npos) {
            return &encoding;
        }
    }
    return nullptr;
}

bool HasEightBits(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char byte) { return (byte & 0x80) != 0; });
}

void AppendUnicode(Sjis& text, char32_t character) {
    constexpr char32_t kByteOrderMark = 0xFEFF;
    constexpr char32_t kNoBreakSpace = 0xA0;
    if (character != kByteOrderMark && character != 0) {
        const std::uint16_t code = character == kNoBreakSpace ? ' ' : UnicodeToCp932(character);
        text.AppendCode(code != 0 ? code : kGeta);
    }
}

/// The characters of valid UTF-8 that holds at least one beyond ASCII; nothing for any other text.
std::optional<std::u32string> StrictUtf8(std::string_view text) {
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    constexpr char32_t kLast = 0x10FFFF;
    std::u32string characters;
    bool isBeyondAscii = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        const std::size_t length = lead < 0x80   ? 1
                                   : lead < 0xC2 ? 0
                                   : lead < 0xE0 ? 2
                                   : lead < 0xF0 ? 3
                                   : lead < 0xF5 ? 4
                                                 : 0;
        if (length == 0 || text.size() - i < length) {
            return std::nullopt;
        }
        char32_t character = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto following = static_cast<std::uint8_t>(text[i + k]);
            if ((following & 0xC0) != 0x80) {
                return std::nullopt;
            }
            character = character << 6 | (following & 0x3F);
        }
        if (character < kLeast[length] || character > kLast || (character >= 0xD800 && character <= 0xDFFF)) {
            return std::nullopt;
        }
        isBeyondAscii = isBeyondAscii || length > 1;
        characters += character;
        i += length;
    }
    return isBeyondAscii ? std::optional(std::move(characters)) : std::nullopt;
}

/// Whether every byte beyond ASCII is part of an EUC-JP character, and there is one.
bool IsEucJp(std::string_view text) {
    const auto isRowByte = [](std::uint8_t byte) { return byte >= 0xA1 && byte <= 0xFE; };
    constexpr std::uint8_t kKanaShift = 0x8E;
    constexpr std::uint8_t kSupplementShift = 0x8F;
    bool isBeyondAscii = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte < 0x80) {
            continue;
        }
        const std::size_t length = byte == kSupplementShift ? 3 : 2;
        if (text.size() - i < length || !(isRowByte(byte) || byte == kKanaShift || byte == kSupplementShift)) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto following = static_cast<std::uint8_t>(text[i + k]);
            if (!(byte == kKanaShift ? following >= 0xA1 && following <= 0xDF : isRowByte(following))) {
                return false;
            }
        }
        isBeyondAscii = true;
        i += length - 1;
    }
    return isBeyondAscii;
}

/// Whether the text reads as Shift-JIS as people write it: characters that CP932 has, none of the school's own, and
/// no half-width katakana, which EUC-JP's kana and kanji look like when read as Shift-JIS.
bool IsPlainShiftJis(std::string_view text) {
    constexpr char16_t kFirstPrivate = 0xE000;
    constexpr char16_t kLastPrivate = 0xF8FF;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte < 0x80) {
            continue;
        }
        if (!IsLeadByte(byte) || i + 1 == text.size()) {
            return false;
        }
        const char16_t character =
            Cp932ToUnicode(static_cast<std::uint16_t>(byte << 8 | static_cast<std::uint8_t>(text[++i])));
        if (character == 0 || (character >= kFirstPrivate && character <= kLastPrivate)) {
            return false;
        }
    }
    return true;
}

bool HasJisEscapes(std::string_view text) {
    return text.find_first_of("\x1B\x0E\x0F") != std::string_view::npos;
}

std::optional<Sjis> ConvertWithIconv(std::string_view text, const Sjis& charset) {
    // A slash would let the sender choose iconv's options.
    const iconv_t opened = iconv_open("WCHAR_T", charset.Before("/").Raw().c_str());
    if (opened == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    const std::unique_ptr<void, int (*)(iconv_t)> converter(opened, iconv_close);
    Sjis converted;
    char* input = const_cast<char*>(text.data());
    std::size_t inputLeft = text.size();
    while (inputLeft > 0) {
        std::array<wchar_t, 256> characters;
        char* output = reinterpret_cast<char*>(characters.data());
        std::size_t room = sizeof characters;
        const bool stuck = iconv(opened, &input, &inputLeft, &output, &room) == SIZE_MAX && errno != E2BIG;
        std::for_each(characters.data(), reinterpret_cast<wchar_t*>(output),
                      [&](wchar_t character) { AppendUnicode(converted, static_cast<char32_t>(character)); });
        if (stuck && inputLeft > 0) {
            converted.AppendCode(kGeta);
            ++input;
            --inputLeft;
        }
    }
    return converted;
}

}  // namespace

bool HasMultibyte(const Sjis& text) {
    return std::any_of(text.Raw().begin(), text.Raw().end(), [](char byte) { return (byte & 0x80) != 0; });
}

bool FitsJis(const Sjis& text) {
    const std::vector<std::uint16_t> codes = ToFullWidth(text).Codes();
    return std::all_of(codes.begin(), codes.end(), [](std::uint16_t code) { return code < 0x80 || JisCarried(code); });
}

std::string SjisToUtf8(const Sjis& text) {
    constexpr char16_t kFirstPrivate = 0xE000;
    constexpr char16_t kLastPrivate = 0xF8FF;
    Sjis shown;
    for (const std::uint16_t code : text.Codes()) {
        // The school's own characters mean nothing outside it.
        const char16_t character = Cp932ToUnicode(code);
        const bool isKnown = character != 0 && (character < kFirstPrivate || character > kLastPrivate);
        shown.AppendCode(isKnown || code < 0x80 ? code : kGeta);
    }
    return shown.Utf8();
}

std::string SjisToJis(const Sjis& text) {
    std::string jis;
    bool inKanji = false;
    for (const std::uint16_t code : ToFullWidth(text).Codes()) {
        const bool isAscii = code < 0x80;
        if (inKanji == isAscii) {
            jis += isAscii ? kToAscii : kToKanji;
            inKanji = !isAscii;
        }
        if (isAscii) {
            jis += static_cast<char>(code);
        } else {
            const std::optional<std::uint16_t> carried = JisCarried(code);
            const std::uint16_t pair = carried ? JisCode(*carried) : kGetaInJis;
            jis += {static_cast<char>(pair >> 8), static_cast<char>(pair)};
        }
    }
    return inKanji ? jis.append(kToAscii) : jis;
}

Sjis JisToSjis(std::string_view text) {
    Sjis sjis;
    JisMode mode = JisMode::Ascii;
    bool isShiftedOnce = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char byte = text[i];
        if (byte == kToKanji[0]) {
            // No escape byte reaches a note: one that is not understood is dropped whole.
            const std::string_view escape = text.substr(i, EscapeLength(text.substr(i)));
            mode = ModeOfEscape(escape).value_or(mode);
            isShiftedOnce = escape.size() == 2 && (escape[1] == kSingleShiftTwo || escape[1] == kSingleShiftThree);
            i += escape.size() - 1;
        } else if (byte == kShiftOut || byte == kShiftIn) {
            mode = byte == kShiftOut ? JisMode::Kana : JisMode::Ascii;
        } else if (isShiftedOnce && static_cast<std::uint8_t>(byte) >= 0x20) {
            // A character of the Latin or Greek set that ISO-2022-JP-2 shifts to for one character.
            sjis.AppendCode(kGeta);
            isShiftedOnce = false;
        } else if (mode == JisMode::Ascii || !IsJisByte(byte)) {
            sjis += byte;
            mode = byte == '\n' ? JisMode::Ascii : mode;
        } else if (mode == JisMode::Kana) {
            sjis += static_cast<char>(byte | 0x80);
        } else if (mode == JisMode::UnknownSingle) {
            sjis.AppendCode(kGeta);
        } else {
            const bool isPair = i + 1 < text.size() && IsJisByte(text[i + 1]);
            sjis.AppendCode(isPair && mode == JisMode::Kanji ? SjisCode(byte, text[i + 1]) : kGeta);
            i += isPair;
        }
    }
    return sjis;
}

Sjis FromCharset(std::string_view text, const Sjis& charset) {
    const Encoding* encoding = charset.empty() ? nullptr : EncodingOf(charset);
    switch (encoding ? encoding->reading : Reading::Iconv) {
    case Reading::ShiftJis: return JisToSjis(text);
    // A mail program that calls Shift-JIS or UTF-8 by this name still sends 8-bit bytes.
    case Reading::Jis: return HasEightBits(text) ? FromUndeclared(text) : JisToSjis(text);
    case Reading::Undeclared: return FromUndeclared(text);
    case Reading::Iconv: break;
    }
    std::optional<Sjis> converted;
    if (!charset.empty()) {
        converted = ConvertWithIconv(text, encoding ? Sjis::FromBytes(encoding->iconvName) : charset);
    }
    return converted ? std::move(*converted) : FromUndeclared(text);
}

Sjis FromUndeclared(std::string_view text) {
    if (const std::optional<std::u32string> characters = StrictUtf8(text)) {
        Sjis converted;
        for (const char32_t character : *characters) {
            AppendUnicode(converted, character);
        }
        return converted;
    }
    if (HasJisEscapes(text)) {
        return JisToSjis(text);
    }
    if (IsEucJp(text) && !IsPlainShiftJis(text)) {
        return ConvertWithIconv(text, "EUC-JP-MS").value_or(Sjis::FromBytes(text));
    }
    return Sjis::FromBytes(text);
}

Sjis WithoutControlBytes(const Sjis& text, std::string_view kept) {
    Sjis clean;
    for (const std::uint16_t code : text.Codes()) {
        const bool isControl = code < 0x20 || code == 0x7F;
        if (!isControl || kept.find(static_cast<char>(code)) != std::string_view::npos) {
            clean.AppendCode(Cp932ToUnicode(code) != 0 ? code : kGeta);
        }
    }
    return clean;
}

}  // namespace kuralim::gateway
