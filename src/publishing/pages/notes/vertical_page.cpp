#include "publishing/pages/notes/vertical_page.h"

#include <algorithm>

#include "base/format.h"
#include "page/cell_painter.h"
#include "page/page_colours.h"
#include "page/picture_painter.h"
#include "page/renderer.h"
#include "publishing/core/html/markup.h"

namespace kuralim::publishing {
namespace {

using Kind = TextToken::Kind;
using Role = ExportedFile::Role;

constexpr QRect kCanvas(0, 0, kPageWidth, kPageHeight);

/// The viewer judges a page's pictures by its size limit, and its drawing by none.
pictures::LoadedPicture Decode(const ExportedFile& file, std::optional<std::int64_t> sizeLimit = {}) {
    return pictures::DecodePicture(file.contents.Read().ValueOr({}), sizeLimit);
}

Sjis AreaAttributes(const Link& link) {
    const Sjis tip = link.HasTip() ? Format(" ALT=\"%s\"", EscapeHtml(link.message)) : Sjis();
    return Format("HREF=\"%s\"%s target=\"_parent\"", EscapeHtml(link.address), tip);
}

}  // namespace

VerticalPage::VerticalPage(NoteConversion& conversion, const NotePage& page, const PageColours& colours,
                           const std::optional<ExportedFile>& drawing)
    : m_conversion(conversion),
      m_links(conversion),
      m_colours(colours),
      m_page(page),
      m_flow(page.writingMode, page.grid, 0) {
    m_painter.fillRect(kCanvas, page::ToQColor(colours.paper));
    if (const pictures::LoadedPicture tile = drawing ? Decode(*drawing) : pictures::LoadedPicture(); drawing && tile) {
        page::DrawBackgroundPicture(m_painter, tile.picture, 1.0);
    }
}

void VerticalPage::DrawVerticalText(const Sjis& text) {
    TextTokenizer tokens(text);
    while (const std::optional<TextToken> token = tokens.Next()) {
        Take(*token);
    }
}

void VerticalPage::Add(const ExportedFile& file) {
    switch (file.role) {
    case Role::Picture:
    case Role::SizedPicture: DrawPictureOnCanvas(file); break;
    case Role::Sound:
    case Role::Attachment:
        PaintMediaIcon(file, file.Mark(), m_flow.PlaceObject({page::kObjectMarkSize, page::kObjectMarkSize}).area);
        break;
    case Role::Player: PaintMediaIcon(file, page::ObjectMark::Player, m_flow.PlaceObject(file.size).area); break;
    }
}

Sjis VerticalPage::Finish(PageFiles& files) {
    m_painter.end();
    Sjis html =
        "<BODY TEXT=black BGCOLOR=white LINK=\"#004200\" VLINK=\"#004200\" ALINK=\"#004200\" class=Level0 "
        "STYLE=\"margin:3px 0px\">\n";
    if (const std::optional<ExportedFile> picture = files.SavePageImage(m_canvas)) {
        html += Format("\n<IMG SRC=\"%s\" BORDER=\"1\" USEMAP=\"#jump\">\n<MAP NAME=\"jump\">\n", picture->address);
        html += m_areas + "</MAP>\n";
    }
    return html;
}

void VerticalPage::Take(const TextToken& token) {
    switch (token.kind) {
    case Kind::Character: DrawCharacter(token.Code()); break;
    case Kind::ParagraphEnd: m_flow.EndParagraph(Font().Depth()); break;
    case Kind::LevelOn:
    case Kind::LevelOff:
        m_level = token.kind == Kind::LevelOn ? token.number : 0;
        m_ownColour.reset();
        break;
    case Kind::BoldOn:
    case Kind::BoldOff: m_bold = token.kind == Kind::BoldOn; break;
    case Kind::ItalicOn:
    case Kind::ItalicOff: m_italic = token.kind == Kind::ItalicOn; break;
    case Kind::ColourOn: m_ownColour = token.colour; break;
    case Kind::ColourOff: m_ownColour.reset(); break;
    case Kind::Message: m_links.TakeMessage(token); break;
    case Kind::PageLink:
    case Kind::TargetLink: {
        // Text shows as a link as in the viewer, also one that leads to no published page and so has no area.
        m_inLink = m_inLink || page::OpensLink(token);
        const std::optional<Link> link = m_links.TakeLink(token);
        m_openLink = link ? AreaAttributes(*link) : Sjis();
        break;
    }
    case Kind::LinkOff:
        m_inLink = false;
        m_openLink.clear();
        break;
    }
}

const page::GlyphFont& VerticalPage::Font() const {
    return m_conversion.glyphs.Get(page::CellTextStyle(m_conversion.fonts[m_level], m_page.writingMode, m_page.grid,
                                                       m_conversion.drawing, m_bold, m_italic));
}

void VerticalPage::DrawCharacter(std::uint16_t code) {
    const page::GlyphFont& font = Font();
    const QRect cell = m_flow.PlaceCharacter(font.Advance(code), font.Depth()).area;
    if (cell.intersects(kCanvas)) {
        const page::CellColours colours{page::ToQColor(m_ownColour.value_or(m_colours.text)),
                                        page::ToQColor(m_colours.link)};
        page::DrawCellCharacter(m_painter, m_conversion.drawing, font, cell, true, code, colours, m_inLink, 1.0);
        // On a grid the cell is longer than the character, which alone is the link.
        WriteAreaTag({cell.topLeft(), QSize(cell.width(), font.Advance(code))}, m_openLink);
    }
}

void VerticalPage::DrawPictureOnCanvas(const ExportedFile& picture) {
    // As in the viewer, a picture that cannot be drawn takes no room.
    if (picture.size.isEmpty()) {
        return;
    }
    const QRect place = m_flow.PlaceObject(picture.size).area;
    if (place.intersects(kCanvas)) {
        if (const pictures::LoadedPicture loaded = Decode(picture, page::PictureSizeLimit(m_conversion.drawing))) {
            page::DrawInlinePicture(m_painter, loaded.picture, place, page::TwoColourRule::Copy);
        }
        WriteAreaTag(place, m_openLink);
    }
}

void VerticalPage::PaintMediaIcon(const ExportedFile& file, page::ObjectMark mark, const QRect& place) {
    if (!place.intersects(kCanvas)) {
        return;
    }
    const QRect visible = place.intersected(kCanvas);
    const int side = std::min(visible.width(), visible.height());
    QRect square(0, 0, side, side);
    square.moveCenter(visible.center());
    page::DrawObjectMark(m_painter, mark, square);
    WriteAreaTag(place, Format("HREF=\"%s\"", file.address));
}

void VerticalPage::WriteAreaTag(const QRect& place, const Sjis& attributes) {
    if (!attributes.empty()) {
        m_areas += Format("<AREA SHAPE=\"RECT\" COORDS=\"%d,%d %d,%d\" %s>\n", place.x(), place.y(),
                          place.x() + place.width(), place.y() + place.height(), attributes);
    }
}

}  // namespace kuralim::publishing
