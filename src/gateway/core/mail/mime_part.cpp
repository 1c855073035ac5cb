#include "gateway/core/mail/mime_part.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

#include "formats/base64.h"
#include "gateway/core/mail/charsets.h"
#include "gateway/core/mail/encodings.h"

namespace kuralim::gateway {
namespace {

constexpr std::size_t kLongestField = 16 * 1024;

std::string_view WithoutLeadingBlanks(std::string_view text) {
    return text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
}

/// The line end before a delimiter belongs to the delimiter.
std::string_view WithoutLastLineEnd(std::string_view text) {
    for (const char byte : {'\n', '\r'}) {
        if (text.ends_with(byte)) {
            text.remove_suffix(1);
        }
    }
    return text;
}

/// Splits at the semicolons outside quotes, and drops the quotes.
std::vector<Sjis> SplitParameters(const Sjis& value) {
    std::vector<Sjis> parameters(1);
    bool quoted = false;
    for (const char byte : value.Raw()) {
        if (byte == '"') {
            quoted = !quoted;
        } else if (byte == ';' && !quoted) {
            parameters.emplace_back();
        } else {
            parameters.back() += byte;
        }
    }
    return parameters;
}

bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return c > ' ' && c < 0x7F && std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
    });
}

/// Such as "text/plain": a token, a slash and a token.
bool IsMediaType(const Sjis& type) {
    const std::string& text = type.Raw();
    const std::size_t slash = text.find('/');
    return slash != std::string::npos && IsToken(std::string_view(text).substr(0, slash)) &&
           IsToken(std::string_view(text).substr(slash + 1));
}

std::string PercentDecode(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint8_t byte = 0;
        const char* digits = text.data() + i + 1;
        if (text[i] == '%' && i + 2 < text.size() && std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2) {
            bytes += static_cast<char>(byte);
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

}  // namespace

MimePart::MimePart(std::string_view text) : m_body(text) {
    for (std::string_view line = TakeLine(m_body); !line.empty(); line = TakeLine(m_body)) {
        const std::size_t colon = line.find(':');
        const bool continues = line[0] == ' ' || line[0] == '\t';
        if (!continues) {
            m_fields.push_back({Sjis::FromBytes(line.substr(0, colon))});
            line = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
        }
        if (m_fields.empty()) {
            continue;
        }
        std::string& value = m_fields.back().value;
        std::string piece(WithoutLeadingBlanks(line));
        // Unfolding takes away only the line break; between two encoded words the blanks go too.
        if (continues && !(value.ends_with("?=") && piece.starts_with("=?"))) {
            piece.insert(0, std::string(line.size() - piece.size(), ' '));
        }
        value += piece.substr(0, kLongestField - value.size());
    }
}

std::vector<Sjis> MimePart::Fields(const Sjis& name) const {
    std::vector<Sjis> values;
    for (const HeaderField& field : m_fields) {
        if (field.name.EqualsNoCase(name)) {
            values.push_back(FromUndeclared(field.value));
        }
    }
    return values;
}

Sjis MimePart::Field(const Sjis& name) const {
    const std::vector<Sjis> values = Fields(name);
    return values.empty() ? Sjis() : values.front();
}

Sjis MimePart::Type() const {
    const std::vector<Sjis> declared = Fields("Content-Type");
    if (declared.empty()) {
        return {};
    }
    const Sjis type = declared.front().Before(";").Trimmed().Lower();
    return IsMediaType(type) ? type : Sjis("text/plain");
}

Sjis MimePart::Charset() const {
    const bool isParsed = IsMediaType(Field("Content-Type").Before(";").Trimmed()) || Fields("Content-Type").empty();
    return isParsed ? Parameter("Content-Type", "charset") : Sjis("us-ascii");
}

Sjis MimePart::Parameter(const Sjis& field, const Sjis& name) const {
    // A long or Japanese value comes in numbered pieces (name*0, name*1*, ...), and those with a star after their
    // number are percent-encoded in the charset that the first one names: name*0*=utf-8'ja'%E9%81%A0.
    std::optional<Sjis> plain;
    std::map<int, std::pair<bool, Sjis>> pieces;
    for (const Sjis& parameter : SplitParameters(Field(field))) {
        const Sjis key = parameter.Before("=").Trimmed();
        const Sjis value = parameter.After("=").Trimmed();
        if (key.EqualsNoCase(name)) {
            plain = plain.value_or(value);
        } else if (key.StartsWithNoCase(name + '*')) {
            const Sjis suffix = key.Mid(name.size() + 1);
            const bool isEncoded = suffix.empty() || suffix.EndsWith("*");
            const Sjis number = suffix.empty() ? Sjis("0") : suffix.TrimmedRight("*");
            if (number.IsDigits() && number.size() <= 3) {
                pieces.try_emplace(number.ToInt(), isEncoded, value);
            }
        }
    }
    if (!pieces.contains(0)) {
        return plain.value_or(Sjis());
    }
    Sjis charset;
    std::string bytes;
    for (int number = 0; pieces.contains(number); ++number) {
        auto [isEncoded, value] = pieces[number];
        if (isEncoded && number == 0 && value.Split('\'').size() >= 3) {
            charset = value.Before("'");
            value = value.After("'").After("'");
        }
        bytes += isEncoded ? PercentDecode(value.Raw()) : value.Raw();
    }
    return pieces[0].first ? FromCharset(bytes, charset) : Sjis::FromBytes(bytes);
}

Sjis MimePart::FileName() const {
    const Sjis name = Parameter("Content-Type", "name");
    // Text that only a disposition names is meant to be read with the mail.
    const bool isText = Type().empty() || Type().StartsWith("text/");
    return DecodeWords(name.empty() && !isText ? Parameter("Content-Disposition", "filename") : name);
}

Sjis MimePart::MimeBoundary() const {
    return Type().StartsWith("multipart/") ? Parameter("Content-Type", "boundary") : Sjis();
}

std::vector<MimePart> MimePart::Parts() const {
    const std::string delimiter = "--" + MimeBoundary().Raw();
    std::vector<MimePart> parts;
    const char* start = nullptr;
    for (std::string_view rest = m_body; !rest.empty();) {
        const std::string_view line = TakeLine(rest);
        if (!line.starts_with(delimiter)) {
            continue;
        }
        const std::string_view behind = WithoutLeadingBlanks(line.substr(delimiter.size()));
        if (behind.empty() || behind.starts_with("--")) {
            if (start) {
                parts.emplace_back(WithoutLastLineEnd({start, line.data()}));
            }
            start = behind.empty() ? rest.data() : nullptr;
        }
    }
    if (start) {
        parts.emplace_back(std::string_view(start, m_body.data() + m_body.size()));
    }
    return parts;
}

bool MimePart::IsTransferEncoded() const {
    const Sjis encoding = Field("Content-Transfer-Encoding");
    return encoding.StartsWithNoCase("base64") || encoding.StartsWithNoCase("quoted-printable");
}

std::string MimePart::Content() const {
    if (!IsTransferEncoded()) {
        return std::string(m_body);
    }
    const bool isBase64 = Field("Content-Transfer-Encoding").StartsWithNoCase("base64");
    return isBase64 ? DecodeBase64(m_body) : QuotedPrintableDecode(m_body);
}

}  // namespace kuralim::gateway
