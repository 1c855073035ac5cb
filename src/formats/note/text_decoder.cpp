#include <algorithm>
#include <utility>

#include "formats/note/page_text.h"
#include "formats/note/text_tokens.h"

namespace kuralim {
namespace {

using Kind = TextToken::Kind;

/// The index of `text` in `list`, where it is added if new; nothing when the list is full.
std::optional<int> Intern(std::vector<Sjis>& list, const Sjis& text) {
    const auto index = static_cast<std::size_t>(std::find(list.begin(), list.end(), text) - list.begin());
    if (index >= PageText::kMaxListSize) {
        return std::nullopt;
    }
    if (index == list.size()) {
        list.push_back(text);
    }
    return static_cast<int>(index);
}

class TextDecoder {
public:
    TextDecoder(int textColour, int pageOffset) : m_textColour(textColour), m_pageOffset(pageOffset) {
        m_state.colour = textColour;
    }

    bool IsAtParagraphStart() const { return m_paragraph.cells.empty(); }

    void Take(const TextToken& token) {
        switch (token.kind) {
        case Kind::Character: AddCharacter(token.Code()); break;
        case Kind::ParagraphEnd: EndParagraph(); break;
        case Kind::LevelOn: m_paragraph.level = token.number; break;
        case Kind::LevelOff: break;
        case Kind::BoldOn: m_state.style |= CellRecord::kBold; break;
        case Kind::BoldOff: m_state.style &= ~CellRecord::kBold; break;
        case Kind::ItalicOn: m_state.style |= CellRecord::kItalic; break;
        case Kind::ItalicOff: m_state.style &= ~CellRecord::kItalic; break;
        case Kind::ColourOn: m_state.colour = MatchStandardColour(token.colour); break;
        case Kind::ColourOff: m_state.colour = m_textColour; break;
        case Kind::Message: m_state.message = Intern(m_text.messages, token.text).value_or(-1) + 1; break;
        case Kind::PageLink: m_state.link = LinkToPage(token.number); break;
        case Kind::TargetLink: m_state.link = LinkToTarget(token.text); break;
        case Kind::LinkOff: m_state.link = m_state.message = 0; break;
        }
    }

    void Take(const NoteObject& object) {
        const ObjectKind kind = object.Kind();
        if (kind == ObjectKind::Unusable) {
            return;
        }
        CellRecord cell = m_state;
        cell.kind = static_cast<CellKind>(kind);
        cell.style = kind == ObjectKind::Video ? object.options : 0;
        if (kind == ObjectKind::Picture || kind == ObjectKind::Video) {
            cell.width = static_cast<std::int16_t>(object.width);
            cell.height = static_cast<std::int16_t>(object.height);
        }
        if (Add(cell)) {
            m_text.objects.push_back(object);
        }
    }

    void AddCharacter(std::uint16_t code) {
        CellRecord cell = m_state;
        cell.SetCode(code);
        Add(cell);
    }

    PageText Finish() {
        if (!m_paragraph.cells.empty()) {
            m_text.paragraphs.push_back(std::move(m_paragraph));
        }
        return std::move(m_text);
    }

private:
    bool Add(const CellRecord& cell) {
        if (m_paragraph.cells.size() >= Paragraph::kMaxCells || m_text.paragraphs.size() >= PageText::kMaxParagraphs) {
            return false;
        }
        m_paragraph.cells.push_back(cell);
        return true;
    }

    void EndParagraph() {
        CellRecord cell = m_state;
        cell.kind = CellKind::RowEnd;
        if (Add(cell)) {
            m_text.paragraphs.push_back(std::exchange(m_paragraph, {}));
        }
    }

    int LinkToPage(int page) const { return page == 0 ? 0 : std::min(page + m_pageOffset, NoteHeader::kMaxPages); }

    int LinkToTarget(const Sjis& target) {
        constexpr int kFirstPage = 1;
        const std::optional<int> index = Intern(m_text.targets, target);
        return index ? CellRecord::kFirstTarget + *index : kFirstPage;
    }

    int m_textColour;
    int m_pageOffset;
    /// The style that the next cell gets.
    CellRecord m_state;
    Paragraph m_paragraph;
    PageText m_text;
};

}  // namespace

void CellRecord::SetCode(std::uint16_t code) {
    if (code > UINT8_MAX) {
        kind = CellKind::DoubleByte;
        StoreBe16(text.data(), code);
    } else {
        kind = CellKind::SingleByte;
        text = {static_cast<std::uint8_t>(code), 0};
    }
}

PageText DecodePageText(const NotePage& page, int pageOffset) {
    TextDecoder decoder(page.background ? page.background->TextColourIndex() : kStandardBlack, pageOffset);
    for (const NoteItem& item : page.items) {
        if (const auto* object = std::get_if<NoteObject>(&item)) {
            decoder.Take(*object);
            continue;
        }
        TextTokenizer tokens(std::get<NoteText>(item).bytes);
        while (const std::optional<TextToken> token = tokens.Next()) {
            decoder.Take(*token);
        }
    }
    return decoder.Finish();
}

PageText DecodeQuotedText(const NotePage& page) {
    TextDecoder decoder(kStandardBlack, 0);
    for (const NoteItem& item : page.items) {
        const auto* text = std::get_if<NoteText>(&item);
        if (!text) {
            continue;
        }
        TextTokenizer tokens(text->bytes);
        while (const std::optional<TextToken> token = tokens.Next()) {
            if (token->kind != Kind::Character && token->kind != Kind::ParagraphEnd) {
                continue;
            }
            if (decoder.IsAtParagraphStart()) {
                decoder.AddCharacter('>');
            }
            decoder.Take(*token);
        }
    }
    return decoder.Finish();
}

}  // namespace kuralim
