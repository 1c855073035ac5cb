#include "editor/core/page_layers/page_objects.h"

#include "page/cell_painter.h"
#include "page/flow.h"

namespace kuralim::editor {

PageObjects::PageObjects(const Environment& environment, VideoPanels& videos)
    : m_drawing(environment.desk.AtStart().drawing),
      m_scales(environment.desk.AtStart().editer.stumpContractList),
      m_fonts(environment.fonts),
      m_files(PageFiles(environment.paths.TempFolder), 0),
      m_videos(videos),
      m_pictures(m_drawing) {}

void PageObjects::SetFonts(const NoteFonts& fonts) {
    m_fonts = fonts;
    m_lastFont = nullptr;
}

void PageObjects::LoadPageObjectsFromTemp(const PageFiles& store, int page) {
    m_videos.RemoveAll();
    m_pictures.Forget();
    m_files = ObjectFiles(store, page);
}

void PageObjects::Compact(const FlowText& text) {
    if (m_files.Compact(text)) {
        m_videos.RemoveAll();
        m_pictures.Forget();
    }
}

const page::GlyphFont& PageObjects::CreateRowFont(std::uint8_t style, int level, WritingMode mode, double zoom) const {
    const std::tuple key(style, level, mode, zoom);
    if (!m_lastFont || key != m_lastFontKey) {
        m_lastFontKey = key;
        // The editor's manuscript paper has the usual pitch, whatever a note it opened had.
        m_lastFont =
            &m_glyphFonts.Get(page::CellTextStyle(m_fonts[level], mode, ManuscriptGrid(), m_drawing,
                                                  (style & CellRecord::kBold) != 0, (style & CellRecord::kItalic) != 0),
                              zoom);
    }
    return *m_lastFont;
}

QSize PageObjects::CharacterSize(const CellRecord& character, int level, WritingMode mode) const {
    const page::GlyphFont& font = CreateRowFont(character.style, level, mode);
    return {font.Advance(character.Code()), font.Depth()};
}

std::optional<QSize> PageObjects::ShownSize(const CellRecord& object) const {
    switch (object.kind) {
    case CellKind::Picture: return m_pictures.GetItemSize(object, m_files.GetFileName(object));
    case CellKind::Video: return m_videos.SizeOf(object, m_files.GetFileName(object));
    default: return std::nullopt;
    }
}

QSize PageObjects::ObjectSize(const CellRecord& object) const {
    return ShownSize(object).value_or(QSize(page::kObjectMarkSize, page::kObjectMarkSize));
}

std::optional<QSize> PageObjects::StepSize(const CellRecord& object, QSize current, QSize room, bool larger) const {
    const Path file = m_files.GetFileName(object);
    return object.kind == CellKind::Video ? m_videos.StepSize(file, current, room, larger, m_scales)
                                          : m_pictures.StepItemSize(file, current, room, larger, m_scales);
}

}  // namespace kuralim::editor
