#pragma once

#include <QImage>

#include "formats/database_files.h"
#include "formats/map_settings.h"

namespace kuralim::printing {

/// A database's information map as one picture. It starts white.
class MapImage {
public:
    explicit MapImage(const MapSettings& settings);

    /// Null when memory is short.
    const QImage& Image() const { return m_image; }

    /// False when the file holds no picture that can be drawn.
    bool LoadMapPicture(const Path& file);
    void DrawMapLabel(const DatabaseEntry& parent);

private:
    MapSettings m_settings;
    QImage m_image;
};

}  // namespace kuralim::printing
