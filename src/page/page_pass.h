#pragma once

#include <QPainter>

#include "formats/note/text_tokens.h"
#include "page/flow.h"
#include "page/renderer.h"
#include "pictures/picture.h"

namespace kuralim::page {

/// The style of the page's text at a font level of the note.
GlyphStyle TextStyle(const NotePage& page, const RenderOptions& options, int level, bool bold, bool italic);

/// One drawing of one page, for PageRenderer: the state that runs through its text, and a step for each kind of item.
class PagePass {
public:
    PagePass(const NotePage& page, const RenderOptions& options, GlyphFonts& fonts, RenderedPage& result);

    void Draw();

private:
    // page_pass_text.cpp
    void DrawTextItem(const Sjis& text);
    void ApplySequence(const TextToken& token);
    void DrawCharacter(const TextToken& token);
    void EndParagraph();
    void KeepText(const Sjis& text);
    /// Gives how many bytes of `rest` it covers; 0 when no address begins there.
    std::size_t BeginAutomaticLink(ByteView rest);
    const GlyphFont& Font();

    // page_pass.cpp
    void DrawBackground();
    void DrawDrawing(const pictures::Picture& drawing);
    void DrawObject(const NoteObject& object);
    void DrawPictureItem(const NoteObject& object);
    void StartAnimation(const NoteObject& object, Bytes file);
    QRect PlacePicture(const NoteObject& object, QSize naturalSize);
    void DrawMediaItem(const NoteObject& object);
    void PlaceEmbeddedItem(const NoteObject& object);
    std::optional<Bytes> Load(const NotePayload& file);
    void Report(pictures::PictureError error);
    void Report(RenderFault fault);

    const NotePage& m_page;
    const RenderOptions& m_options;
    GlyphFonts& m_fonts;
    RenderedPage& m_result;
    QPainter m_painter;
    Flow m_flow;
    const PageColours m_colours;

    int m_level = 0;
    bool m_bold = false;
    bool m_italic = false;
    /// Null after a change of the three above.
    const GlyphFont* m_font = nullptr;
    NoteColour m_textColour;
    Sjis m_message;
    std::shared_ptr<const Link> m_link;
    int m_markCount = 0;
};

}  // namespace kuralim::page
