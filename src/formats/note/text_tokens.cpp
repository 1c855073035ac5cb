#include "formats/note/text_tokens.h"

#include "base/format.h"

namespace kuralim {
namespace {

using Kind = TextToken::Kind;

constexpr char kEscape = 27;
constexpr char kFileSeparator = 28;
constexpr char kQuote = '"';
constexpr std::uint8_t kFirstPrintable = 0x20;

int LevelOfLetter(std::uint8_t letter) {
    if (letter == 'T') {
        return 1;
    }
    return letter >= '1' && letter <= '3' ? letter - '0' : 0;
}

void AppendPair(Sjis& text, char mark, char letter) {
    text += mark;
    text += letter;
}

void AppendMessage(Sjis& text, const Sjis& message) {
    const Sjis stored = message.Left(UINT16_MAX);
    AppendPair(text, kEscape, 'M');
    AppendPair(text, static_cast<char>(stored.size()), static_cast<char>(stored.size() >> 8));
    text += stored;
}

}  // namespace

std::uint16_t TextToken::Code() const {
    const ByteView bytes = text.View();
    return bytes.size() >= 2 ? LoadBe16(bytes.data()) : static_cast<std::uint8_t>(text[0]);
}

std::optional<TextToken> TextTokenizer::Next() {
    while (Peek() != 0) {
        const std::uint8_t byte = m_bytes.U8();
        std::optional<TextToken> token;
        if (byte >= kFirstPrintable) {
            token = ReadCharacter(byte);
        } else if (byte == '\r') {
            token = TextToken{Kind::ParagraphEnd};
        } else if (byte == kEscape) {
            token = ReadEscape();
        } else if (byte == kFileSeparator) {
            token = ReadEnd();
        }
        if (token && m_bytes.Ok()) {
            return token;
        }
    }
    return std::nullopt;
}

ByteView TextTokenizer::Rest() const {
    return ByteReader(m_bytes).Rest();
}

std::uint8_t TextTokenizer::Peek() const {
    return ByteReader(m_bytes).U8();
}

std::optional<TextToken> TextTokenizer::ReadCharacter(std::uint8_t first) {
    TextToken token;
    token.text += static_cast<char>(first);
    if (IsLeadByte(first)) {
        // Half a character must not swallow the escape or line end behind it.
        if (Peek() < kFirstPrintable) {
            return std::nullopt;
        }
        token.text += static_cast<char>(m_bytes.U8());
    }
    return token;
}

std::optional<TextToken> TextTokenizer::ReadEscape() {
    if (Peek() < kFirstPrintable) {
        return std::nullopt;
    }
    const std::uint8_t letter = m_bytes.U8();
    if (const int level = LevelOfLetter(letter)) {
        return TextToken{.kind = Kind::LevelOn, .number = level};
    }
    switch (letter) {
    case 'A': return ReadLink();
    case 'B': return TextToken{Kind::BoldOn};
    case 'I': return TextToken{Kind::ItalicOn};
    case 'C': {
        TextToken token{Kind::ColourOn};
        token.colour.blue = m_bytes.U8();
        token.colour.green = m_bytes.U8();
        token.colour.red = m_bytes.U8();
        return token;
    }
    case 'M': return TextToken{Kind::Message, Sjis::FromField(m_bytes.Take(m_bytes.Le16()))};
    default: m_bytes.Skip(m_bytes.Le16()); return std::nullopt;
    }
}

std::optional<TextToken> TextTokenizer::ReadLink() {
    if (Peek() != kQuote) {
        const Sjis digits = Sjis::FromBytes(m_bytes.Take(2));
        return TextToken{.kind = Kind::PageLink, .number = digits.IsDigits() ? digits.ToInt() : 0};
    }
    m_bytes.Skip(1);
    const ByteView target = m_bytes.Take(AsChars(Rest()).find(kQuote));
    m_bytes.Skip(1);
    return TextToken{Kind::TargetLink, Sjis::FromField(target)};
}

std::optional<TextToken> TextTokenizer::ReadEnd() {
    const std::uint8_t letter = m_bytes.U8();
    if (const int level = LevelOfLetter(letter)) {
        return TextToken{.kind = Kind::LevelOff, .number = level};
    }
    switch (letter) {
    case 'A': return TextToken{Kind::LinkOff};
    case 'B': return TextToken{Kind::BoldOff};
    case 'C': return TextToken{Kind::ColourOff};
    case 'I': return TextToken{Kind::ItalicOff};
    default: return std::nullopt;
    }
}

void AppendToken(Sjis& text, const TextToken& token) {
    switch (token.kind) {
    case Kind::Character: text += token.text; break;
    case Kind::ParagraphEnd: AppendPair(text, '\r', '\n'); break;
    case Kind::LevelOn: AppendPair(text, kEscape, static_cast<char>('0' + token.number)); break;
    case Kind::LevelOff: AppendPair(text, kFileSeparator, static_cast<char>('0' + token.number)); break;
    case Kind::BoldOn: AppendPair(text, kEscape, 'B'); break;
    case Kind::BoldOff: AppendPair(text, kFileSeparator, 'B'); break;
    case Kind::ItalicOn: AppendPair(text, kEscape, 'I'); break;
    case Kind::ItalicOff: AppendPair(text, kFileSeparator, 'I'); break;
    case Kind::ColourOn:
        AppendPair(text, kEscape, 'C');
        text += Sjis::FromBytes(Bytes{token.colour.blue, token.colour.green, token.colour.red});
        break;
    case Kind::ColourOff: AppendPair(text, kFileSeparator, 'C'); break;
    case Kind::Message: AppendMessage(text, token.text); break;
    case Kind::PageLink:
        AppendPair(text, kEscape, 'A');
        text += Format("%02d", token.number).Left(2);
        break;
    case Kind::TargetLink:
        // A quote would end the target early and spill the rest into the text.
        AppendPair(text, kEscape, 'A');
        text += Sjis("\"") + token.text.Replaced("\"", "%22") + kQuote;
        break;
    case Kind::LinkOff: AppendPair(text, kFileSeparator, 'A'); break;
    }
}

std::optional<NoteReference> ParseNoteReference(const Sjis& target) {
    const Sjis prefix = "NOTE:";
    const Sjis pageSwitch = " -J";
    if (!target.StartsWithNoCase(prefix)) {
        return std::nullopt;
    }
    const Sjis rest = target.Mid(prefix.size());
    return NoteReference{rest.Before(pageSwitch), rest.After(pageSwitch).ToInt()};
}

Sjis DescribeTarget(const Sjis& target) {
    constexpr std::size_t kMajorDigits = 4;
    const std::optional<NoteReference> reference = ParseNoteReference(target);
    if (!reference || !reference->file.StartsWithNoCase("C")) {
        return Format("%sにジャンプ", target);
    }
    const int major = reference->file.Mid(1, kMajorDigits).ToInt();
    const int minor = reference->file.Mid(1 + kMajorDigits).ToInt();
    const std::int64_t page = std::int64_t{reference->pageIndex} + 1;
    return minor != 0 ? Format("情報 %d.%dの%dページへ", major, minor, page)
                      : Format("情報 %dの%dページへ", major, page);
}

Sjis TipOfMessage(const Sjis& message) {
    return message == " " || message == "　" ? Sjis() : message;
}

bool IsWebTarget(const Sjis& target) {
    return target.StartsWithNoCase("HTTP://") || target.StartsWithNoCase("FTP://");
}

}  // namespace kuralim
