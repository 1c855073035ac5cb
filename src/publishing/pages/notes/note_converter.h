#pragma once

#include <functional>

#include "publishing/pages/notes/conversion.h"

namespace kuralim::publishing {

/// Where the pages of notes are drawn, with the fonts that it keeps. Fonts belong to the thread that made them, so a
/// program that builds its site on another thread than its windows' draws through one that runs on theirs.
class NoteDrawing {
public:
    virtual ~NoteDrawing() = default;

    /// Runs `draw` where the fonts belong, at once by default, and gives its result.
    virtual bool Draw(const std::function<bool(page::GlyphFonts&)>& draw) { return draw(m_glyphs); }

private:
    page::GlyphFonts m_glyphs;
};

/// Turns notes into web pages, one folder each. See docs/web-publishing.md.
class NoteConverter {
public:
    /// Draws on the calling thread.
    explicit NoteConverter(SiteFiles& files) : NoteConverter(files, m_ownDrawing) {}
    NoteConverter(SiteFiles& files, NoteDrawing& drawing) : m_files(files), m_drawing(drawing) {}

    /// Makes `folder` and writes every page into it; a damaged page as far as it can be read. False when there is
    /// nothing to link to: the file is no note, has no first page, or could not be written.
    bool ConvertNote(const NoteReader& note, const Path& folder, const ConversionContext& context);

private:
    bool ConvertPages(const NoteReader& note, const Path& folder, const ConversionContext& context,
                      page::GlyphFonts& glyphs);

    SiteFiles& m_files;
    NoteDrawing m_ownDrawing;
    NoteDrawing& m_drawing;
};

}  // namespace kuralim::publishing
