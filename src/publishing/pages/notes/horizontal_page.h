#pragma once

#include "page/flow.h"
#include "publishing/pages/notes/links.h"
#include "publishing/pages/notes/page_files.h"

namespace kuralim::publishing {

/// Turns a horizontal page into preformatted text with pictures in it. The browser wraps nothing, so lines are broken
/// here, where the note breaks them.
class HorizontalPage {
public:
    HorizontalPage(NoteConversion& conversion, const PageColours& colours, const std::optional<ExportedFile>& drawing);

    void WriteTextRun(const Sjis& text);
    void Add(const ExportedFile& file);
    /// From the BODY tag to the end of the text.
    Sjis Finish() const;

private:
    enum class Span { None, Body, Sized };

    void Take(const TextToken& token);
    void WriteCharacter(const TextToken& character);
    void EndParagraph();
    void OpenSpan(Span span, int level);
    void CloseSpan();
    void CloseColour();
    void OpenLink(const Link& link);
    void CloseLink();
    /// Takes room for a picture, a player or a button.
    void Reserve(QSize size);
    /// Breaks lines up to the one the item was placed in.
    void MoveTo(const page::Placement& place);

    NoteConversion& m_conversion;
    const bool m_old;
    LinkReader m_links;
    Sjis m_bodyTag;
    Sjis m_html;
    /// Only its line breaks count here: the browser spaces the lines.
    page::Flow m_flow;
    /// The line that `m_html` has reached.
    int m_line = 0;
    Span m_span = Span::None;
    int m_level = 0;
    bool m_bold = false;
    bool m_italic = false;
    int m_openColours = 0;
    bool m_inLink = false;
};

}  // namespace kuralim::publishing
