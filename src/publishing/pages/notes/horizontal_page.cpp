#include "publishing/pages/notes/horizontal_page.h"

#include "base/format.h"
#include "publishing/core/html/markup.h"
#include "publishing/pages/notes/players.h"

namespace kuralim::publishing {
namespace {

using Kind = TextToken::Kind;
using Role = ExportedFile::Role;

Sjis ColorToHtml(NoteColour colour) {
    return HtmlColour(colour.red << 16 | colour.green << 8 | colour.blue);
}

Sjis BodyTag(const PageColours& colours, const std::optional<ExportedFile>& drawing) {
    const Sjis link = ColorToHtml(colours.link);
    const Sjis inks = Format("TEXT=\"%s\" LINK=\"%s\" VLINK=\"%s\" ALINK=\"%s\" class=Level0",
                             ColorToHtml(colours.text), link, link, link);
    // A drawing that the viewer cannot draw leaves the page its colour there.
    if (!drawing || drawing->size.isEmpty()) {
        return Format("<BODY BGCOLOR=\"%s\" %s STYLE=\"margin:3px 0px\">\n", ColorToHtml(colours.paper), inks);
    }
    const bool fillsPage = drawing->size.width() >= kTextWidth && drawing->size.height() >= kPageHeight;
    // The viewer lays the drawing from the corner where the text begins; a browser from the window's, above the margin.
    return Format("<BODY %s STYLE=\"margin:3px 0px; background:white url(%s) 0px 3px%s\">\n", inks, drawing->address,
                  fillsPage ? Sjis(" no-repeat") : Sjis());
}

Sjis MessageAttributes(const Link& link) {
    if (link.message.empty()) {
        return {};
    }
    const Sjis status =
        Format(" onmouseout=\"window.status=''; return true\" onMouseOver=\"window.status='%s'; return true\"",
               EscapeScript(link.message));
    return link.HasTip() ? status + Format(" TITLE=\"%s\"", EscapeHtml(link.message)) : status;
}

}  // namespace

HorizontalPage::HorizontalPage(NoteConversion& conversion, const PageColours& colours,
                               const std::optional<ExportedFile>& drawing)
    : m_conversion(conversion),
      m_old(conversion.IsOld()),
      m_links(conversion),
      m_bodyTag(BodyTag(colours, drawing)),
      m_flow(m_old ? page::Flow::InColumns() : page::Flow(WritingMode::Horizontal, {}, 0)) {}

void HorizontalPage::WriteTextRun(const Sjis& text) {
    TextTokenizer tokens(text);
    while (const std::optional<TextToken> token = tokens.Next()) {
        Take(*token);
    }
}

void HorizontalPage::Add(const ExportedFile& file) {
    switch (file.role) {
    case Role::Picture:
    case Role::SizedPicture:
        // A picture that the viewer cannot draw takes no room there; a browser would give it its header's, or an icon.
        if (file.size.isEmpty()) {
            return;
        }
        if (file.role == Role::Picture) {
            MoveTo(m_flow.PlacePicture(file.size));
            m_html += Format("<IMG ALIGN=TOP SRC=\"%s\" border=0>", file.address);
        } else {
            Reserve(file.size);
            m_html += Format("<IMG ALIGN=TOP SRC=\"%s\" border=0 WIDTH=\"%d\" HEIGHT=\"%d\">", file.address,
                             file.size.width(), file.size.height());
        }
        return;
    case Role::Player:
        // The player and its link take the room that the viewer gives the video, so that the lines break alike.
        Reserve(file.size);
        if (PlaysInBrowser(file)) {
            m_html += PlayerElement(file);
        }
        m_html += MediaLink(file);
        return;
    default: break;
    }
    if (file.role != Role::Sound || !m_old) {
        Reserve({page::kObjectMarkSize, page::kObjectMarkSize});
    }
    m_html += MediaLink(file);
}

Sjis HorizontalPage::Finish() const {
    const Sjis subopen =
        ScriptElement("function subopen(pageURL){\nwindow.open(pageURL,\"_blank\",\"noopener\");\n}\n");
    return m_bodyTag + subopen +
           Format("\n<PRE><basefont size=%d><font FACE=\"%s\">", m_old ? 4 : 3, m_conversion.Faces()) + m_html +
           (m_inLink ? Sjis("</A>") : Sjis()) + (m_span != Span::None ? Sjis("</SPAN>") : Sjis()) + "\n</FONT></PRE>";
}

void HorizontalPage::Take(const TextToken& token) {
    switch (token.kind) {
    case Kind::Character: WriteCharacter(token); break;
    case Kind::ParagraphEnd: EndParagraph(); break;
    case Kind::LevelOn:
        CloseSpan();
        OpenSpan(Span::Sized, token.number);
        break;
    case Kind::LevelOff: CloseSpan(); break;
    case Kind::BoldOn:
    case Kind::BoldOff:
        m_bold = token.kind == Kind::BoldOn;
        m_html += m_bold ? Sjis("<B>") : Sjis("</B>");
        break;
    case Kind::ItalicOn:
    case Kind::ItalicOff:
        m_italic = token.kind == Kind::ItalicOn;
        m_html += m_italic ? Sjis("<I>") : Sjis("</I>");
        break;
    case Kind::ColourOn:
        m_html += Format("<FONT COLOR=\"%s\">", ColorToHtml(token.colour));
        ++m_openColours;
        break;
    case Kind::ColourOff: CloseColour(); break;
    case Kind::Message: m_links.TakeMessage(token); break;
    case Kind::PageLink:
    case Kind::TargetLink:
        CloseLink();
        if (const std::optional<Link> link = m_links.TakeLink(token)) {
            OpenLink(*link);
        }
        break;
    case Kind::LinkOff: CloseLink(); break;
    }
}

void HorizontalPage::WriteCharacter(const TextToken& character) {
    if (m_span == Span::None) {
        OpenSpan(Span::Body, 0);
    }
    if (m_old) {
        MoveTo(m_flow.PlaceColumnCharacter(static_cast<int>(character.text.size()), m_level == 1));
    } else {
        // In the fixed-pitch gothic, which is what a browser without the note's face falls back on.
        const page::GlyphStyle style{.pixelSize = m_conversion.PixelSize(m_level), .bold = m_bold, .italic = m_italic};
        const page::GlyphFont& font = m_conversion.glyphs.Get(style);
        MoveTo(m_flow.PlaceCharacter(font.Advance(character.Code()), font.Depth()));
    }
    m_html += EscapeHtml(character.text);
}

void HorizontalPage::EndParagraph() {
    const page::Placement mark = m_flow.EndParagraph(0);
    for (; m_line <= mark.line; ++m_line) {
        m_html += " \n";
    }
}

void HorizontalPage::OpenSpan(Span span, int level) {
    m_span = span;
    m_level = level;
    const int size = m_conversion.PixelSize(level);
    m_html += Format("<SPAN style=\"font-size:%dpx;line-height:%dpx\">", size, size);
}

void HorizontalPage::CloseSpan() {
    if (m_span != Span::None) {
        CloseColour();
        m_html += "</SPAN>";
        m_span = Span::None;
    }
}

void HorizontalPage::CloseColour() {
    if (m_openColours > 0) {
        m_html += "</FONT>";
        --m_openColours;
    }
}

void HorizontalPage::OpenLink(const Link& link) {
    m_inLink = true;
    if (link.leavesSite) {
        m_html += Format("<A HREF=\"javascript:void(0)\" OnClick=\"javascript:subopen('%s')\"%s>",
                         EscapeScript(link.address), MessageAttributes(link));
        return;
    }
    const int number = ++m_conversion.linkCount;
    m_html += ScriptElement(Format("function link%d(){\n top.location.href=\"%s\";\n}\n", number, link.address));
    m_html += Format("<A HREF=\"#\" onClick=\"link%d(); return false\"%s>", number, MessageAttributes(link));
}

void HorizontalPage::CloseLink() {
    if (m_inLink) {
        m_html += "</A>";
        m_inLink = false;
    }
}

void HorizontalPage::Reserve(QSize size) {
    MoveTo(m_flow.PlaceObject(size));
}

void HorizontalPage::MoveTo(const page::Placement& place) {
    for (; m_line < place.line; ++m_line) {
        m_html += '\n';
    }
}

}  // namespace kuralim::publishing
