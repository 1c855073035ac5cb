#include <algorithm>

#include "base/sjis.h"

#include "page/cell_painter.h"
#include "page/fonts.h"
#include "page/page_colours.h"
#include "page/page_pass.h"

namespace kuralim::page {
namespace {

using Kind = TextToken::Kind;

constexpr std::size_t kLongestWideAddress = 255;
constexpr std::size_t kLongestAsciiAddress = 256;
constexpr NoteColour kWhiteInk{255, 255, 255};
constexpr NoteColour kWhiteInkOnWhitePaper{128, 128, 128};

struct AddressSpan {
    std::size_t bytes = 0;
    std::size_t characters = 0;
};

/// Up to a blank, a control character or DEL. A lead byte takes the byte behind it, as the tokenizer does.
AddressSpan WideAddress(ByteView rest) {
    AddressSpan span;
    while (span.bytes < rest.size() && span.characters < kLongestWideAddress) {
        const std::uint8_t byte = rest[span.bytes];
        if (byte <= ' ' || byte == 0x7F) {
            break;
        }
        const std::size_t width = IsLeadByte(byte) ? 2 : 1;
        if (span.bytes + width > rest.size() || (width == 2 && rest[span.bytes + 1] < ' ')) {
            break;
        }
        span.bytes += width;
        ++span.characters;
    }
    return span;
}

AddressSpan AsciiAddress(ByteView rest) {
    rest = Slice(rest, 0, kLongestAsciiAddress);
    const auto end = std::find_if(rest.begin(), rest.end(), [](std::uint8_t byte) { return byte < '!' || byte > '~'; });
    const auto size = static_cast<std::size_t>(end - rest.begin());
    return {size, size};
}

}  // namespace

void PagePass::DrawTextItem(const Sjis& text) {
    TextTokenizer tokens(text);
    std::size_t addressLeft = 0;
    while (const std::optional<TextToken> token = tokens.Next()) {
        if (token->kind == Kind::ParagraphEnd) {
            EndParagraph();
        } else if (token->kind != Kind::Character) {
            ApplySequence(*token);
        } else {
            if (m_options.settings.autoUrlJump && !m_link) {
                addressLeft = BeginAutomaticLink(text.View().last(tokens.Rest().size() + token->text.size()));
            }
            DrawCharacter(*token);
            if (addressLeft > 0 && --addressLeft == 0) {
                m_link.reset();
            }
        }
    }
}

std::size_t PagePass::BeginAutomaticLink(ByteView rest) {
    if (!AsChars(rest).starts_with("http://")) {
        return 0;
    }
    const AddressSpan span = m_options.wideAutoUrls ? WideAddress(rest) : AsciiAddress(rest);
    m_link = std::make_shared<const Link>(Link{.target = Sjis::FromBytes(rest.first(span.bytes))});
    return span.characters;
}

void PagePass::ApplySequence(const TextToken& token) {
    switch (token.kind) {
    case Kind::LevelOn: m_level = token.number; break;
    case Kind::LevelOff: m_level = 0; break;
    case Kind::BoldOn: m_bold = true; break;
    case Kind::BoldOff: m_bold = false; break;
    case Kind::ItalicOn: m_italic = true; break;
    case Kind::ItalicOff: m_italic = false; break;
    case Kind::ColourOn: m_textColour = token.colour; break;
    case Kind::ColourOff: m_textColour = m_colours.text; break;
    case Kind::Message:
        m_message = token.text;
        if (m_link) {
            m_link = std::make_shared<const Link>(Link{m_link->page, m_link->target, m_message});
        }
        break;
    case Kind::PageLink:
    case Kind::TargetLink:
        if (OpensLink(token)) {
            m_link = std::make_shared<const Link>(Link{token.number, token.text, m_message});
        }
        break;
    case Kind::LinkOff:
        m_link.reset();
        m_message.clear();
        break;
    default: break;
    }
    m_font = nullptr;
}

void PagePass::DrawCharacter(const TextToken& token) {
    KeepText(token.text);
    if (!m_flow.IsOnPage()) {
        return;
    }
    const GlyphFont& font = Font();
    const QRect cell = m_flow.PlaceCharacter(font.Advance(token.Code()), font.Depth()).area;
    const auto shown = [this](NoteColour colour) {
        return ToQColor(!m_options.background && colour == kWhiteInk ? kWhiteInkOnWhitePaper : colour);
    };
    DrawCellCharacter(m_painter, m_options.settings, font, cell, m_flow.IsVertical(), token.Code(),
                      {shown(m_textColour), shown(m_colours.link)}, m_link != nullptr, m_options.scale);
    if (m_link) {
        m_result.hotspots.push_back({cell, m_link});
    }
}

void PagePass::EndParagraph() {
    KeepText("\r\n");
    if (m_flow.IsOnPage()) {
        m_flow.EndParagraph(Font().Depth());
    }
}

void PagePass::KeepText(const Sjis& text) {
    if (m_result.text.size() + text.size() <= RenderedPage::kMaxTextSize) {
        m_result.text += text;
    }
}

const GlyphFont& PagePass::Font() {
    if (!m_font) {
        m_font = &m_fonts.Get(TextStyle(m_page, m_options, m_level, m_bold, m_italic), m_options.scale);
    }
    return *m_font;
}

GlyphStyle TextStyle(const NotePage& page, const RenderOptions& options, int level, bool bold, bool italic) {
    return CellTextStyle(options.fonts[level], page.writingMode, page.grid, options.settings, bold, italic);
}

}  // namespace kuralim::page
