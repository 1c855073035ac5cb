#pragma once

#include <QImage>
#include <map>
#include <optional>

#include "editor/core/store/object_files.h"
#include "formats/desk_settings.h"
#include "pictures/picture.h"
#include "pictures/stamp_scales.h"

class QPainter;

namespace kuralim::editor {

/// Copies a picture file into the page. All but GIFs and metafiles are reduced to fit 320 x 240, and then stored as
/// PNG.
ObjectFiles::Added AddPictureFile(ObjectFiles& files, const Path& source);

/// Measures and draws the pictures of a page. Each is decoded once for the size it is shown in.
class CPageObjectLayer {
public:
    /// With `DDBLimit`, very large pictures count as undecodable.
    explicit CPageObjectLayer(const DeskSettings::Drawing& drawing) : m_drawing(drawing) {}

    /// The files are about to mean other pictures.
    void Forget() { m_items.clear(); }

    /// The size in the cell, else the natural one. 0 x 0 for a file that cannot be decoded, whatever the cell says:
    /// it takes no room and is not drawn.
    QSize GetItemSize(const CellRecord& cell, const Path& file);
    /// The next larger size within `room`, or the next smaller one.
    std::optional<QSize> StepItemSize(const Path& file, QSize current, QSize room, bool larger,
                                      const pictures::StampScales& scales);
    /// `place` is in the painter's pixels. False, with nothing drawn, when the picture cannot be decoded.
    bool DrawItem(QPainter& painter, const Path& file, const QRect& place);

private:
    struct PictureItem {
        QSize natural;
        /// Where the picture's pixels lie in its natural size.
        QRect frame;
        /// The size that `image` was made for; invalid before the first drawing.
        QSize shownAt{};
        QImage image{};
    };

    PictureItem& ItemOf(const Path& file);
    std::optional<std::int64_t> SizeLimit() const {
        return m_drawing.ddbLimit ? std::optional(pictures::kEditingSizeLimit) : std::nullopt;
    }
    QImage Decode(const Path& file, QSize size) const;

    DeskSettings::Drawing m_drawing;
    std::map<Path, PictureItem> m_items;
};

}  // namespace kuralim::editor
