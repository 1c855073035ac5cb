#pragma once

#include <tuple>

#include "editor/core/page_layers/picture_layer.h"
#include "editor/core/text/text_grid.h"
#include "editor/start/environment.h"
#include "page/glyphs.h"

namespace kuralim::editor {

/// The players of the videos that lie inside the page. Sizes are in page pixels.
class VideoPanels {
public:
    virtual ~VideoPanels() = default;

    /// Opens the video when it is first asked for. Nothing when it cannot be played.
    virtual std::optional<QSize> SizeOf(const CellRecord& video, const Path& file) = 0;
    /// The next larger size within `room`, or the next smaller one.
    virtual std::optional<QSize> StepSize(const Path& file, QSize current, QSize room, bool larger,
                                          const pictures::StampScales& scales) = 0;
    /// Paints the stopped player; `scale` is the painter's pixels to a page pixel.
    virtual void DrawInto(QPainter& painter, const Path& file, const QRect& place, double scale) = 0;
    /// Closes all; their files may then be moved or deleted.
    virtual void RemoveAll() = 0;
};

/// How the cells of the page being edited look: their fonts, and the files and sizes of their objects.
class PageObjects : public CellMetrics {
public:
    PageObjects(const Environment& environment, VideoPanels& videos);

    void SetFonts(const NoteFonts& fonts);
    /// Turns to the files of another page, or looks at the same page's files afresh.
    void LoadPageObjectsFromTemp(const PageFiles& store, int page);

    /// `ObjectFiles::Compact`, and forgets how the deleted objects looked: new ones will get their names.
    void Compact(const FlowText& text);

    ObjectFiles& Files() { return m_files; }
    const ObjectFiles& Files() const { return m_files; }
    CPageObjectLayer& Pictures() const { return m_pictures; }
    VideoPanels& Videos() const { return m_videos; }

    /// Valid until the next call.
    const page::GlyphFont& CreateRowFont(std::uint8_t style, int level, WritingMode mode, double zoom = 1.0) const;

    QSize CharacterSize(const CellRecord& character, int level, WritingMode mode) const override;
    /// That of the object mark for all but pictures and videos that can be shown.
    QSize ObjectSize(const CellRecord& object) const override;
    std::optional<QSize> ShownSize(const CellRecord& object) const;
    /// The next larger size of a picture or video within `room`, or the next smaller one.
    std::optional<QSize> StepSize(const CellRecord& object, QSize current, QSize room, bool larger) const;

private:
    DeskSettings::Drawing m_drawing;
    pictures::StampScales m_scales;
    NoteFonts m_fonts;
    ObjectFiles m_files;
    VideoPanels& m_videos;

    mutable CPageObjectLayer m_pictures;
    mutable page::GlyphFonts m_glyphFonts;
    /// Neighbouring cells nearly always share their font.
    mutable const page::GlyphFont* m_lastFont = nullptr;
    mutable std::tuple<std::uint8_t, int, WritingMode, double> m_lastFontKey;
};

}  // namespace kuralim::editor
