#pragma once

#include <QImage>
#include <QPainter>

#include "page/flow.h"
#include "publishing/pages/notes/links.h"
#include "publishing/pages/notes/page_files.h"

namespace kuralim::publishing {

/// Turns a vertical page into one picture, with an image map for its links.
class VerticalPage {
public:
    VerticalPage(NoteConversion& conversion, const NotePage& page, const PageColours& colours,
                 const std::optional<ExportedFile>& drawing);

    void DrawVerticalText(const Sjis& text);
    void Add(const ExportedFile& file);
    /// Writes the picture; gives the mark-up from the BODY tag to the end of the map.
    Sjis Finish(PageFiles& files);

private:
    void Take(const TextToken& token);
    const page::GlyphFont& Font() const;
    void DrawCharacter(std::uint16_t code);
    void DrawPictureOnCanvas(const ExportedFile& picture);
    void PaintMediaIcon(const ExportedFile& file, page::ObjectMark mark, const QRect& place);
    void WriteAreaTag(const QRect& place, const Sjis& attributes);

    NoteConversion& m_conversion;
    LinkReader m_links;
    const PageColours m_colours;
    const NotePage& m_page;
    page::Flow m_flow;
    QImage m_canvas{kPageWidth, kPageHeight, QImage::Format_RGB32};
    QPainter m_painter{&m_canvas};
    Sjis m_areas;
    int m_level = 0;
    bool m_bold = false;
    bool m_italic = false;
    std::optional<NoteColour> m_ownColour;
    bool m_inLink = false;
    /// The attributes of the link that the text is in; it runs on over pictures and further text.
    Sjis m_openLink;
};

}  // namespace kuralim::publishing
