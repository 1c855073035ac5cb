#include "gateway/core/mail/encodings.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "base/format.h"
#include "formats/base64.h"
#include "formats/japanese_text.h"
#include "gateway/core/mail/charsets.h"

namespace kuralim::gateway {
namespace {

constexpr std::size_t npos = std::string_view::npos;

void AppendUnescaped(std::string& bytes, std::string_view line) {
    for (std::size_t equals = line.find('='); equals != npos; equals = line.find('=')) {
        bytes += line.substr(0, equals);
        const std::string_view digits = line.substr(equals + 1, 2);
        std::uint8_t byte = 0;
        if (std::from_chars(digits.data(), digits.data() + digits.size(), byte, 16).ptr - digits.data() == 2) {
            bytes += static_cast<char>(byte);
        }
        line.remove_prefix(equals + 1 + digits.size());
    }
    bytes += line;
}

struct EncodedWord {
    Sjis charset;
    char encoding = 'B';
    std::string bytes;  ///< Without the transfer encoding, still in the charset.
};

/// Takes "=?charset?B?content?=" off the front of `text`, if that is what stands there.
std::optional<EncodedWord> TakeEncodedWord(std::string_view& text) {
    const std::size_t charsetEnd = text.find('?', 2);
    if (charsetEnd == npos || charsetEnd + 2 >= text.size() || text[charsetEnd + 2] != '?') {
        return std::nullopt;
    }
    const char encoding = static_cast<char>(text[charsetEnd + 1] & ~0x20);
    const std::size_t start = charsetEnd + 3;
    const std::size_t end = encoding == 'B' || encoding == 'Q' ? text.find("?=", start) : npos;
    if (end == npos) {
        return std::nullopt;
    }
    // "utf-8*ja" names a language too.
    const Sjis charset = Sjis::FromBytes(text.substr(2, charsetEnd - 2)).Before("*");
    std::string content(text.substr(start, end - start));
    text.remove_prefix(end + 2);
    // In JIS an underscore is half of many a kanji, and other schools send it unescaped.
    if (encoding == 'Q' && !charset.EqualsNoCase("iso-2022-jp")) {
        std::replace(content.begin(), content.end(), '_', ' ');
    }
    return EncodedWord{charset, encoding, encoding == 'B' ? DecodeBase64(content) : QuotedPrintableDecode(content)};
}

/// Mail programs split a long text into words wherever its bytes reach a length, even inside a character, so the
/// words that follow of the same kind, with nothing but blanks between, are joined before the charset is read.
void TakeFollowingWords(EncodedWord& word, std::string_view& text) {
    for (;;) {
        std::string_view ahead = text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
        const std::optional<EncodedWord> next = ahead.starts_with("=?") ? TakeEncodedWord(ahead) : std::nullopt;
        if (!next || next->encoding != word.encoding || !next->charset.EqualsNoCase(word.charset)) {
            return;
        }
        word.bytes += next->bytes;
        text = ahead;
    }
}

}  // namespace

std::string_view TakeLine(std::string_view& text) {
    std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(line.size() + 1, text.size()));
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return line;
}

std::string QuotedPrintableDecode(std::string_view text) {
    std::string bytes;
    const bool endsInLineEnd = text.ends_with('\n');
    while (!text.empty()) {
        const std::string_view line = TakeLine(text);
        AppendUnescaped(bytes, line);
        if (!line.ends_with('=') && (!text.empty() || endsInLineEnd)) {
            bytes += "\r\n";
        }
    }
    return bytes;
}

namespace {

Sjis EncodeFrom(const Sjis& text, bool isWhole) {
    Sjis trimmed = TrimBlanks(text);
    const std::string& bytes = trimmed.Raw();
    const auto japanese = std::find_if(bytes.begin(), bytes.end(), [](char byte) { return (byte & 0x80) != 0; });
    if (japanese == bytes.end()) {
        return trimmed;
    }
    // Mail programs only recognise an encoded word that begins a word.
    std::size_t start = bytes.rfind(' ', japanese - bytes.begin()) + 1;
    if (isWhole && trimmed.Mid(0, start).FindAnyOf(kNameSpecials) != Sjis::npos) {
        start = 0;
    }
    const Sjis words = trimmed.Mid(start);
    const bool fits = FitsJis(words);
    return trimmed.Mid(0, start) + Format("=?%s?B?%s?=", fits ? Sjis("iso-2022-jp") : Sjis("UTF-8"),
                                          Sjis::FromBytes(EncodeBase64(fits ? SjisToJis(words) : SjisToUtf8(words))));
}

}  // namespace

Sjis EncodeWordB(const Sjis& text) {
    return EncodeFrom(text, false);
}

Sjis EncodeNameB(const Sjis& name) {
    return EncodeFrom(name, true);
}

Sjis DecodeWords(const Sjis& text) {
    Sjis decoded;
    std::string_view rest = text.Raw();
    for (std::size_t start = rest.find("=?"); start != npos; start = rest.find("=?")) {
        decoded += Sjis::FromBytes(rest.substr(0, start));
        rest.remove_prefix(start);
        if (std::optional<EncodedWord> word = TakeEncodedWord(rest)) {
            TakeFollowingWords(*word, rest);
            decoded += FromCharset(word->bytes, word->charset);
        } else {
            decoded += '=';
            rest.remove_prefix(1);
        }
    }
    return decoded + Sjis::FromBytes(rest);
}

}  // namespace kuralim::gateway
