#include "publishing/pages/notes/vertical_page.h"

#include <algorithm>

#include "base/format.h"
#include "page/fonts.h"
#include "page/page_colours.h"
#include "page/picture_painter.h"
#include "publishing/core/html/markup.h"

namespace kuralim::publishing {
namespace {

using Kind = TextToken::Kind;
using Role = ExportedFile::Role;

constexpr int kColumnHeight = kPageHeight - 1;
constexpr int kParagraphMarkHeight = 10;
constexpr int kManuscriptPoints = 12;
constexpr QRect kCanvas(0, 0, kPageWidth, kPageHeight);

pictures::LoadedPicture Decode(const ExportedFile& file) {
    return pictures::DecodePicture(file.contents.Read().ValueOr({}));
}

Sjis AreaAttributes(const Link& link) {
    const Sjis tip = link.HasTip() ? Format(" ALT=\"%s\"", EscapeHtml(link.message)) : Sjis();
    return Format("HREF=\"%s\"%s target=\"_parent\"", EscapeHtml(link.address), tip);
}

}  // namespace

Columns::Columns(std::optional<ManuscriptGrid> grid)
    : m_grid(grid && grid->across > 0 && grid->along > 0 ? grid : std::nullopt) {}

QRect Columns::PlaceCharacter(QSize size) {
    return Place(size, Square(size.height()), Square(size.height()));
}

QRect Columns::PlaceIcon(bool takesOwnHeight) {
    const int square = Square(kMediaIconSize);
    return Place({kMediaIconSize, kMediaIconSize}, square, takesOwnHeight ? WholeSquares(kMediaIconSize) : square);
}

QRect Columns::PlacePicture(QSize size) {
    return Place(size, m_y > 0 ? size.height() : 0, WholeSquares(size.height()));
}

void Columns::EndParagraph(int depth) {
    Place({depth, 0}, Square(kParagraphMarkHeight), 0);
    StartColumn();
}

QRect Columns::Place(QSize size, int needed, int step) {
    if (m_y + needed > kColumnHeight) {
        StartColumn();
    }
    Widen(size.width());
    const QRect place({m_right - size.width(), m_y}, size);
    m_y += step;
    return place;
}

int Columns::WholeSquares(int height) const {
    return m_grid ? m_grid->along * (height / m_grid->along + 1) : height;
}

void Columns::Widen(int width) {
    if (m_width < width) {
        m_width = m_grid ? m_grid->across * (width / m_grid->across + 1) : width;
    }
}

void Columns::StartColumn() {
    // Whatever lies left of the page is equally invisible.
    m_right = std::max(m_right - m_width, 0);
    m_width = 0;
    m_y = 0;
}

VerticalPage::VerticalPage(NoteConversion& conversion, const NotePage& page, const PageColours& colours,
                           const std::optional<ExportedFile>& drawing)
    : m_conversion(conversion),
      m_links(conversion),
      m_colours(colours),
      m_manuscriptPaper(page.writingMode == WritingMode::Manuscript && page.grid == ManuscriptGrid()),
      m_columns(page.writingMode == WritingMode::Manuscript ? std::optional(page.grid) : std::nullopt) {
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
    case Role::Attachment: PaintMediaIcon(file, file.Mark(), m_columns.PlaceIcon(file.role == Role::Sound)); break;
    case Role::Player: PaintMediaIcon(file, page::ObjectMark::Player, m_columns.PlacePicture(file.size)); break;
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
    case Kind::ParagraphEnd: m_columns.EndParagraph(Font().Depth()); break;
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
        const std::optional<Link> link = m_links.TakeLink(token);
        m_openLink = link ? AreaAttributes(*link) : Sjis();
        break;
    }
    case Kind::LinkOff: m_openLink.clear(); break;
    }
}

const page::GlyphFont& VerticalPage::Font() const {
    const int size = m_manuscriptPaper ? page::PixelsOfPoints(kManuscriptPoints) : m_conversion.PixelSize(m_level);
    return m_conversion.glyphs.Get({.face = m_conversion.fonts[m_level].face,
                                    .pixelSize = size,
                                    .bold = m_bold,
                                    .italic = m_italic,
                                    .vertical = true});
}

void VerticalPage::DrawCharacter(std::uint16_t code) {
    const page::GlyphFont& font = Font();
    const QRect cell = m_columns.PlaceCharacter({font.Depth(), font.Advance(code)});
    if (cell.intersects(kCanvas)) {
        const NoteColour colour = m_openLink.empty() ? m_ownColour.value_or(m_colours.text) : m_colours.link;
        font.Draw(m_painter, QRectF(cell).topRight(), code, page::ToQColor(colour));
        WriteAreaTag(cell, m_openLink);
    }
}

void VerticalPage::DrawPictureOnCanvas(const ExportedFile& picture) {
    const QRect place = m_columns.PlacePicture(picture.size);
    if (place.intersects(kCanvas)) {
        if (const pictures::LoadedPicture loaded = Decode(picture)) {
            page::DrawInlinePicture(m_painter, loaded.picture, place);
        }
        WriteAreaTag(place, m_openLink);
    }
}

void VerticalPage::PaintMediaIcon(const ExportedFile& file, page::ObjectMark mark, const QRect& place) {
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
