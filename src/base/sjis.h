#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace kuralim {

constexpr bool IsLeadByte(std::uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

constexpr bool IsTrailByte(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

/// Text in CP932 (Shift-JIS), as files and the wire hold it.
///
/// A string literal is UTF-8, like all sources, and is converted; anything else has to say what it is, with FromUtf8
/// or FromBytes. Sizes and positions count bytes. Searching, splitting, cutting and changing case go by characters, so
/// a trail byte is never taken for ASCII (表 ends in the byte of the backslash).
class Sjis {
public:
    static constexpr std::size_t npos = std::string::npos;

    Sjis() = default;
    template <std::size_t N>
    Sjis(const char (&literal)[N]) : Sjis(FromUtf8({literal, N - 1})) {}
    template <std::size_t N>
    Sjis(char (&buffer)[N]) = delete;

    /// Drops what CP932 cannot hold.
    static Sjis FromUtf8(std::string_view utf8);
    static Sjis FromUtf16(std::u16string_view utf16);
    /// Takes the bytes as they are, zero bytes included.
    static Sjis FromBytes(std::string_view bytes);
    static Sjis FromBytes(ByteView bytes) { return FromBytes(AsChars(bytes)); }
    /// The bytes of a fixed-width field, up to its first zero.
    static Sjis FromField(ByteView field);
    static Sjis Number(std::int64_t value);
    static Sjis Repeat(char ascii, std::size_t count);

    /// For showing only: 398 codes have a twin and do not survive the way back. Damaged bytes become "・".
    std::string Utf8() const;
    std::u16string Utf16() const;
    const std::string& Raw() const { return m_bytes; }
    ByteView View() const { return AsBytes(m_bytes); }

    bool empty() const { return m_bytes.empty(); }
    std::size_t size() const { return m_bytes.size(); }
    void clear() { m_bytes.clear(); }
    /// The byte at `position`; zero past the end.
    char operator[](std::size_t position) const { return position < size() ? m_bytes[position] : '\0'; }
    /// 2 where a whole double-byte character starts at `position`, else 1.
    std::size_t CharSizeAt(std::size_t position) const;
    /// The characters as numbers: one byte, or lead byte * 256 + trail byte.
    std::vector<std::uint16_t> Codes() const;

    /// At most `count` bytes; a character that would be cut is left out.
    Sjis Left(std::size_t count) const;
    Sjis Right(std::size_t count) const;
    /// Exactly these bytes, as far as they exist: for positions from Find and for fixed layouts.
    Sjis Mid(std::size_t position, std::size_t count = npos) const;
    /// Exactly `width` bytes: cut like Left, then filled up on the right.
    Sjis Fitted(std::size_t width, char filler = ' ') const;
    /// The text before the first `separator`, or all of it.
    Sjis Before(const Sjis& separator) const;
    /// The text after the first `separator`, or nothing.
    Sjis After(const Sjis& separator) const;

    /// `from` must be the start of a character. Each gives npos when there is no match.
    std::size_t Find(const Sjis& needle, std::size_t from = 0) const;
    std::size_t Find(char ascii, std::size_t from = 0) const;
    std::size_t FindAnyOf(std::string_view ascii, std::size_t from = 0) const;
    std::size_t FindLast(char ascii) const { return FindLastOf({&ascii, 1}); }
    std::size_t FindLastOf(std::string_view ascii) const;
    bool Contains(const Sjis& needle) const { return Find(needle) != npos; }
    bool StartsWith(const Sjis& prefix) const { return m_bytes.starts_with(prefix.m_bytes); }
    bool EndsWith(const Sjis& suffix) const;

    // Case means the ASCII letters only.
    Sjis Upper() const;
    Sjis Lower() const;
    bool EqualsNoCase(const Sjis& other) const;
    bool StartsWithNoCase(const Sjis& prefix) const { return Mid(0, prefix.size()).EqualsNoCase(prefix); }
    bool EndsWithNoCase(const Sjis& suffix) const { return Upper().EndsWith(suffix.Upper()); }

    Sjis Trimmed(std::string_view ascii = kBlanks) const { return TrimmedLeft(ascii).TrimmedRight(ascii); }
    Sjis TrimmedLeft(std::string_view ascii = kBlanks) const;
    Sjis TrimmedRight(std::string_view ascii = kBlanks) const;
    Sjis Replaced(const Sjis& from, const Sjis& to) const;
    /// Keeps empty fields; an empty text has no field.
    std::vector<Sjis> Split(char separator) const;
    /// The runs between any of the separators; never an empty one.
    std::vector<Sjis> Words(std::string_view separators = " \t") const;
    /// Without their LF or CR LF. A last line needs no line end.
    std::vector<Sjis> Lines() const;

    /// Like atoi: blanks, a sign and leading digits; 0 without any. Saturates.
    std::int32_t ToInt() const;
    std::int64_t ToInt64() const;
    /// Only when the whole text is a number that fits.
    std::optional<std::int32_t> ParseInt() const;
    /// Not empty, and nothing but 0 to 9.
    bool IsDigits() const;

    Sjis& operator+=(const Sjis& other);
    Sjis& operator+=(char byte);
    /// Appends a character as Codes() gives it.
    Sjis& AppendCode(std::uint16_t code);
    friend Sjis operator+(Sjis left, const Sjis& right) { return std::move(left += right); }
    friend Sjis operator+(Sjis left, char right) { return std::move(left += right); }
    /// By unsigned bytes.
    friend bool operator==(const Sjis&, const Sjis&) = default;
    friend bool operator==(const Sjis& left, const char* literal) { return left == FromUtf8(literal); }
    friend std::strong_ordering operator<=>(const Sjis& left, const Sjis& right) {
        return left.m_bytes.compare(right.m_bytes) <=> 0;
    }

private:
    static constexpr std::string_view kBlanks = " \t\r\n";

    bool IsCharStart(std::size_t position) const;

    std::string m_bytes;
};

Sjis Join(const std::vector<Sjis>& parts, const Sjis& separator);

/// Orders names without case, for maps and sorting.
struct LessNoCase {
    bool operator()(const Sjis& left, const Sjis& right) const { return left.Upper() < right.Upper(); }
};

/// UTF-8 that names what someone else chose, such as a pupil's file or a peer's reply, as a log or a terminal may show
/// it: each control character (C0, DEL and C1), line or paragraph separator, mark that turns the text's direction,
/// character that shows as nothing, and each byte that is not well-formed UTF-8 becomes "?", since it would begin a
/// line of its own, as if the program had said it, make a name read as another, or steer the terminal that shows it.
std::string ShownSafely(std::string_view utf8);
/// The same for CP932, which holds no C1, none of those marks and no control byte inside a character.
Sjis ShownSafely(const Sjis& text);

/// Writes UTF-8.
std::ostream& operator<<(std::ostream& stream, const Sjis& text);

}  // namespace kuralim

template <>
struct std::hash<kuralim::Sjis> {
    std::size_t operator()(const kuralim::Sjis& text) const { return std::hash<std::string>()(text.Raw()); }
};
