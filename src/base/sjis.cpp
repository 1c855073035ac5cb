#include "base/sjis.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <ostream>

#include "base/cp932.h"

namespace kuralim {
namespace {

constexpr char16_t kDamagedCharacter = u'・';

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return (byte & 0x80) == 0; });
}

bool IsDigit(char byte) {
    return byte >= '0' && byte <= '9';
}

char UpperAscii(char byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

char LowerAscii(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

/// Takes one character off the front. Malformed input gives U+FFFD, which CP932 does not hold.
char32_t TakeUtf8(std::string_view& utf8) {
    const auto first = static_cast<std::uint8_t>(utf8.front());
    utf8.remove_prefix(1);
    if (first < 0x80) {
        return first;
    }
    const int following = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    char32_t character = first & (0x3F >> following);
    for (int i = 0; i < following; ++i) {
        if (utf8.empty() || (utf8.front() & 0xC0) != 0x80) {
            return U'\uFFFD';
        }
        character = character << 6 | (utf8.front() & 0x3F);
        utf8.remove_prefix(1);
    }
    return character < 0x80 ? U'\uFFFD' : character;
}

void AppendUnicode(Sjis& text, char32_t character) {
    const std::uint16_t code = UnicodeToCp932(character);
    if (code != 0 || character == 0) {
        text.AppendCode(code);
    }
}

}  // namespace

Sjis Sjis::FromUtf8(std::string_view utf8) {
    if (IsAscii(utf8)) {
        return FromBytes(utf8);
    }
    Sjis text;
    while (!utf8.empty()) {
        AppendUnicode(text, TakeUtf8(utf8));
    }
    return text;
}

Sjis Sjis::FromUtf16(std::u16string_view utf16) {
    Sjis text;
    for (const char16_t unit : utf16) {
        AppendUnicode(text, unit);
    }
    return text;
}

Sjis Sjis::FromBytes(std::string_view bytes) {
    Sjis text;
    text.m_bytes = bytes;
    return text;
}

Sjis Sjis::FromField(ByteView field) {
    const std::string_view bytes = AsChars(field);
    return FromBytes(bytes.substr(0, bytes.find('\0')));
}

Sjis Sjis::Number(std::int64_t value) {
    return FromBytes(std::to_string(value));
}

Sjis Sjis::Repeat(char ascii, std::size_t count) {
    return FromBytes(std::string(count, ascii));
}

std::u16string Sjis::Utf16() const {
    std::u16string utf16;
    for (const std::uint16_t code : Codes()) {
        const char16_t character = Cp932ToUnicode(code);
        utf16 += character != 0 || code == 0 ? character : kDamagedCharacter;
    }
    return utf16;
}

std::string Sjis::Utf8() const {
    if (IsAscii(m_bytes)) {
        return m_bytes;
    }
    std::string utf8;
    for (const char16_t character : Utf16()) {
        if (character < 0x80) {
            utf8 += static_cast<char>(character);
            continue;
        }
        if (character < 0x800) {
            utf8 += static_cast<char>(0xC0 | character >> 6);
        } else {
            utf8 += static_cast<char>(0xE0 | character >> 12);
            utf8 += static_cast<char>(0x80 | (character >> 6 & 0x3F));
        }
        utf8 += static_cast<char>(0x80 | (character & 0x3F));
    }
    return utf8;
}

std::size_t Sjis::CharSizeAt(std::size_t position) const {
    return IsLeadByte((*this)[position]) && IsTrailByte((*this)[position + 1]) ? 2 : 1;
}

bool Sjis::IsCharStart(std::size_t position) const {
    if (!IsTrailByte((*this)[position])) {
        return true;
    }
    // Whatever cannot be a lead byte ends a character, so only the run of possible lead bytes before it matters.
    std::size_t leads = 0;
    while (leads < position && IsLeadByte(m_bytes[position - leads - 1])) {
        ++leads;
    }
    return leads % 2 == 0;
}

std::vector<std::uint16_t> Sjis::Codes() const {
    std::vector<std::uint16_t> codes;
    codes.reserve(size());
    const std::uint8_t* bytes = View().data();
    for (std::size_t i = 0; i < size(); i += CharSizeAt(i)) {
        codes.push_back(CharSizeAt(i) == 2 ? LoadBe16(bytes + i) : bytes[i]);
    }
    return codes;
}

Sjis Sjis::Left(std::size_t count) const {
    return count >= size() ? *this : Mid(0, IsCharStart(count) ? count : count - 1);
}

Sjis Sjis::Right(std::size_t count) const {
    const std::size_t start = size() - std::min(count, size());
    return Mid(IsCharStart(start) ? start : start + 1);
}

Sjis Sjis::Mid(std::size_t position, std::size_t count) const {
    return FromBytes(Slice(View(), position, count));
}

Sjis Sjis::Fitted(std::size_t width, char filler) const {
    Sjis text = Left(width);
    text.m_bytes.resize(width, filler);
    return text;
}

Sjis Sjis::Before(const Sjis& separator) const {
    return Mid(0, Find(separator));
}

Sjis Sjis::After(const Sjis& separator) const {
    const std::size_t position = Find(separator);
    return position == npos ? Sjis() : Mid(position + separator.size());
}

std::size_t Sjis::Find(const Sjis& needle, std::size_t from) const {
    std::size_t start = from;
    for (std::size_t match = m_bytes.find(needle.m_bytes, from); match != npos;
         match = m_bytes.find(needle.m_bytes, start)) {
        while (start < match) {
            start += CharSizeAt(start);
        }
        if (start == match) {
            return match;
        }
    }
    return npos;
}

std::size_t Sjis::Find(char ascii, std::size_t from) const {
    return IsTrailByte(ascii) ? FindAnyOf({&ascii, 1}, from) : m_bytes.find(ascii, from);
}

std::size_t Sjis::FindAnyOf(std::string_view ascii, std::size_t from) const {
    for (std::size_t i = from; i < size(); i += CharSizeAt(i)) {
        if (ascii.find(m_bytes[i]) != npos) {
            return i;
        }
    }
    return npos;
}

std::size_t Sjis::FindLastOf(std::string_view ascii) const {
    std::size_t last = npos;
    for (std::size_t i = FindAnyOf(ascii); i != npos; i = FindAnyOf(ascii, i + 1)) {
        last = i;
    }
    return last;
}

bool Sjis::EndsWith(const Sjis& suffix) const {
    return m_bytes.ends_with(suffix.m_bytes) && IsCharStart(size() - suffix.size());
}

Sjis Sjis::Upper() const {
    Sjis text = *this;
    for (std::size_t i = 0; i < size(); i += CharSizeAt(i)) {
        text.m_bytes[i] = UpperAscii(m_bytes[i]);
    }
    return text;
}

Sjis Sjis::Lower() const {
    Sjis text = *this;
    for (std::size_t i = 0; i < size(); i += CharSizeAt(i)) {
        text.m_bytes[i] = LowerAscii(m_bytes[i]);
    }
    return text;
}

bool Sjis::EqualsNoCase(const Sjis& other) const {
    return size() == other.size() && Upper() == other.Upper();
}

Sjis Sjis::TrimmedLeft(std::string_view ascii) const {
    return Mid(m_bytes.find_first_not_of(ascii));
}

Sjis Sjis::TrimmedRight(std::string_view ascii) const {
    const std::size_t end = m_bytes.find_last_not_of(ascii) + 1;
    return Mid(0, IsCharStart(end) ? end : end + 1);
}

Sjis Sjis::Replaced(const Sjis& from, const Sjis& to) const {
    if (from.empty()) {
        return *this;
    }
    Sjis text;
    std::size_t start = 0;
    for (std::size_t match = Find(from); match != npos; match = Find(from, start)) {
        text.m_bytes.append(m_bytes, start, match - start).append(to.m_bytes);
        start = match + from.size();
    }
    return text + Mid(start);
}

std::vector<Sjis> Sjis::Split(char separator) const {
    std::vector<Sjis> fields;
    for (std::size_t start = 0; !empty() && start <= size();) {
        const std::size_t end = std::min(Find(separator, start), size());
        fields.push_back(Mid(start, end - start));
        start = end + 1;
    }
    return fields;
}

std::vector<Sjis> Sjis::Words(std::string_view separators) const {
    std::vector<Sjis> words;
    for (std::size_t start = 0; start < size();) {
        const std::size_t end = std::min(FindAnyOf(separators, start), size());
        if (end > start) {
            words.push_back(Mid(start, end - start));
        }
        start = end + 1;
    }
    return words;
}

std::vector<Sjis> Sjis::Lines() const {
    std::vector<Sjis> lines = Split('\n');
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    for (Sjis& line : lines) {
        if (line.m_bytes.ends_with('\r')) {
            line.m_bytes.pop_back();
        }
    }
    return lines;
}

std::int32_t Sjis::ToInt() const {
    using Limits = std::numeric_limits<std::int32_t>;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ToInt64(), Limits::min(), Limits::max()));
}

std::int64_t Sjis::ToInt64() const {
    return std::strtoll(m_bytes.c_str(), nullptr, 10);
}

std::optional<std::int32_t> Sjis::ParseInt() const {
    std::int32_t value = 0;
    const char* end = m_bytes.data() + size();
    const std::from_chars_result parsed = std::from_chars(m_bytes.data(), end, value);
    return parsed.ec == std::errc() && parsed.ptr == end ? std::optional(value) : std::nullopt;
}

bool Sjis::IsDigits() const {
    return !empty() && std::all_of(m_bytes.begin(), m_bytes.end(), IsDigit);
}

Sjis& Sjis::operator+=(const Sjis& other) {
    m_bytes += other.m_bytes;
    return *this;
}

Sjis& Sjis::operator+=(char byte) {
    m_bytes += byte;
    return *this;
}

Sjis& Sjis::AppendCode(std::uint16_t code) {
    if (code > 0xFF) {
        m_bytes += static_cast<char>(code >> 8);
    }
    return *this += static_cast<char>(code);
}

Sjis Join(const std::vector<Sjis>& parts, const Sjis& separator) {
    Sjis text;
    for (const Sjis& part : parts) {
        if (&part != &parts.front()) {
            text += separator;
        }
        text += part;
    }
    return text;
}

namespace {

/// Whether `taken` is the one well-formed spelling of `character`: not too long, no surrogate, nothing beyond U+10FFFF.
bool IsWellFormed(char32_t character, std::string_view taken) {
    if (character == U'\uFFFD') {
        return taken == "\xEF\xBF\xBD";
    }
    const std::size_t size = character < 0x80 ? 1 : character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
    const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
    return taken.size() == size && !surrogate && character <= 0x10FFFF && static_cast<std::uint8_t>(taken[0]) < 0xF5;
}

/// C0, DEL and C1; the line and paragraph separators, which some viewers end a line at; the marks that reorder the
/// text shown after them; and the characters that show as nothing, so that a name can show as another. The joiners
/// stay, since emoji are built with them.
bool IsSteering(char32_t character) {
    return character < 0x20 || (character >= 0x7F && character <= 0x9F) || character == 0x2028 || character == 0x2029 ||
           character == 0x061C || character == 0x200E || character == 0x200F ||
           (character >= 0x202A && character <= 0x202E) || (character >= 0x2066 && character <= 0x2069) ||
           character == 0x00AD || character == 0x180E || character == 0x200B ||
           (character >= 0x2060 && character <= 0x2064) || (character >= 0x206A && character <= 0x206F) ||
           character == 0xFEFF || (character >= 0xFFF9 && character <= 0xFFFB);
}

}  // namespace

std::string ShownSafely(std::string_view utf8) {
    std::string shown;
    shown.reserve(utf8.size());
    while (!utf8.empty()) {
        std::string_view rest = utf8;
        const char32_t character = TakeUtf8(rest);
        const std::string_view taken = utf8.substr(0, utf8.size() - rest.size());
        utf8 = rest;
        const bool damaged = !IsWellFormed(character, taken);
        const bool control = IsSteering(character);
        if (damaged || control) {
            shown += '?';
        } else {
            shown += taken;
        }
    }
    return shown;
}

Sjis ShownSafely(const Sjis& text) {
    std::string bytes = text.Raw();
    std::replace_if(
        bytes.begin(), bytes.end(), [](unsigned char byte) { return byte < 0x20 || byte == 0x7F; }, '?');
    return Sjis::FromBytes(bytes);
}

std::ostream& operator<<(std::ostream& stream, const Sjis& text) {
    return stream << text.Utf8();
}

}  // namespace kuralim
