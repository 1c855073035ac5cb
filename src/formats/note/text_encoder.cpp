#include <utility>

#include "formats/note/page_text.h"
#include "formats/note/text_tokens.h"

namespace kuralim {
namespace {

using Kind = TextToken::Kind;

constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kStyleBits = CellRecord::kBold | CellRecord::kItalic;

/// Writes a sequence wherever a cell differs from the one before. Each paragraph closes all that it has opened.
class TextEncoder {
public:
    TextEncoder(const PageText& text, int textColour) : m_text(text), m_textColour(textColour) {}

    std::vector<NoteItem> Encode() {
        for (const Paragraph& paragraph : m_text.paragraphs) {
            PutParagraph(paragraph);
        }
        if (!m_text.paragraphs.empty()) {
            EndBlock();
        }
        return std::move(m_items);
    }

private:
    void PutParagraph(const Paragraph& paragraph) {
        m_colour = m_textColour;
        const bool hasLevel = paragraph.level >= 1 && paragraph.level < kFontLevels;
        if (hasLevel) {
            Put({.kind = Kind::LevelOn, .number = paragraph.level});
        }
        for (const CellRecord& cell : paragraph.cells) {
            if (cell.kind != CellKind::Empty) {
                PutCell(cell);
            }
        }
        CloseLink();
        ChangeStyle(0);
        if (hasLevel) {
            Put({.kind = Kind::LevelOff, .number = paragraph.level});
        }
    }

    void PutCell(const CellRecord& cell) {
        const int style = cell.style & kStyleBits;
        if (cell.IsCharacter() && style == 0) {
            ChangeStyle(0);
        }
        ChangeColour(cell);
        ChangeLink(cell);
        if (cell.IsCharacter()) {
            ChangeStyle(style);
            if (cell.text[0] != kEscape) {
                m_block.AppendCode(cell.Code());
            }
        } else if (cell.kind == CellKind::RowEnd) {
            Put({Kind::ParagraphEnd});
        } else if (cell.IsObject()) {
            PutObject();
        }
    }

    void ChangeStyle(int style) {
        const int ending = m_style & ~style;
        const int beginning = style & ~m_style;
        PutIf(ending & CellRecord::kBold, Kind::BoldOff);
        PutIf(ending & CellRecord::kItalic, Kind::ItalicOff);
        PutIf(beginning & CellRecord::kBold, Kind::BoldOn);
        PutIf(beginning & CellRecord::kItalic, Kind::ItalicOn);
        m_style = style;
    }

    void ChangeColour(const CellRecord& cell) {
        const int colour = cell.kind == CellKind::RowEnd ? m_textColour : cell.colour;
        if (colour == m_colour) {
            return;
        }
        PutIf(m_colour != m_textColour, Kind::ColourOff);
        if (colour != m_textColour) {
            Put({.kind = Kind::ColourOn, .colour = StandardColour(colour)});
        }
        m_colour = colour;
    }

    void ChangeLink(const CellRecord& cell) {
        const bool hasMessage = cell.message >= 1 && cell.message <= m_text.messages.size();
        if (cell.link == m_link && (m_link == 0 || cell.message == m_message)) {
            return;
        }
        CloseLink();
        if (cell.link == 0) {
            return;
        }
        if (hasMessage) {
            Put({Kind::Message, m_text.messages[cell.message - 1]});
            m_message = cell.message;
        }
        if (cell.link < CellRecord::kFirstTarget) {
            Put({.kind = Kind::PageLink, .number = cell.link});
        } else if (const std::size_t index = cell.link - CellRecord::kFirstTarget; index < m_text.targets.size()) {
            Put({Kind::TargetLink, m_text.targets[index]});
        }
        m_link = cell.link;
    }

    void CloseLink() {
        PutIf(m_link != 0, Kind::LinkOff);
        m_link = 0;
        m_message = 0;
    }

    void PutObject() {
        if (!m_block.empty()) {
            ChangeStyle(0);
            EndBlock();
        }
        const std::size_t index = m_objectCount++;
        if (index < m_text.objects.size() && !m_text.objects[index].file.empty()) {
            m_items.emplace_back(m_text.objects[index]);
        }
    }

    void EndBlock() { m_items.emplace_back(NoteText{std::exchange(m_block, {})}); }

    void Put(const TextToken& token) { AppendToken(m_block, token); }

    void PutIf(bool wanted, Kind kind) {
        if (wanted) {
            Put({kind});
        }
    }

    const PageText& m_text;
    int m_textColour;
    std::vector<NoteItem> m_items;
    Sjis m_block;
    std::size_t m_objectCount = 0;
    int m_style = 0;
    int m_colour = 0;
    int m_link = 0;
    int m_message = 0;
};

}  // namespace

std::vector<NoteItem> EncodePageText(const PageText& text, int textColourIndex) {
    return TextEncoder(text, textColourIndex).Encode();
}

}  // namespace kuralim
