#pragma once

#include "publishing/pages/notes/conversion.h"

namespace kuralim::publishing {

/// Turns notes into web pages, one folder each. See docs/web-publishing.md.
class NoteConverter {
public:
    explicit NoteConverter(SiteFiles& files) : m_files(files) {}

    /// Makes `folder` and writes every page into it; a damaged page as far as it can be read. False when there is
    /// nothing to link to: the file is no note, has no first page, or could not be written.
    bool ConvertNote(const NoteReader& note, const Path& folder, const ConversionContext& context);

private:
    SiteFiles& m_files;
    page::GlyphFonts m_glyphs;
};

}  // namespace kuralim::publishing
