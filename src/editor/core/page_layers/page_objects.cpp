#include "editor/core/page_layers/page_objects.h"

#include "page/flow.h"
#include "page/fonts.h"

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
    constexpr int kManuscriptPoints = 12;
    const std::tuple key(style, level, mode, zoom);
    if (!m_lastFont || key != m_lastFontKey) {
        const NoteFont& font = m_fonts[level];
        const int points = mode == WritingMode::Manuscript ? kManuscriptPoints : font.points;
        m_lastFontKey = key;
        m_lastFont = &m_glyphFonts.Get({.face = font.face,
                                        .pixelSize = std::max(page::PixelsOfPoints(points), 1),
                                        .bold = (style & CellRecord::kBold) != 0,
                                        .italic = (style & CellRecord::kItalic) != 0,
                                        .vertical = mode != WritingMode::Horizontal,
                                        .squareCells = m_drawing.mojiHeight2Width},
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
