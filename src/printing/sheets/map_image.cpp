#include "printing/sheets/map_image.h"

#include <QPainter>
#include <algorithm>

#include "desktop/look.h"
#include "formats/map_label.h"
#include "page/fonts.h"
#include "pictures/drawing.h"
#include "pictures/qt_text.h"

namespace kuralim::printing {
namespace {

constexpr QSize kMapSize(1565, 1112);
/// Pixels to a map unit. At one, the small labels would be ragged on paper.
constexpr int kFineness = 2;
constexpr QPoint kDefaultPlace(10, 0);
constexpr int kMarkSide = 12;
constexpr int kIconSide = 16;
constexpr int kIconIndent = 2;
constexpr int kTextIndent = 8;
constexpr int kExtraWidth = 7;
constexpr int kExtraHeight = 7;

int Coordinate(const TaggedRecord& entry, Tag tag, int fallback, int limit) {
    return entry.Get(tag).empty() ? fallback : std::clamp(entry.Number(tag), -limit, limit);
}

QRect IconPlace(const QRect& label, int offset, int side) {
    return {label.left() + kIconIndent + offset, label.top() + (label.height() - side) / 2, side, side};
}

}  // namespace

MapImage::MapImage(const MapSettings& settings)
    : m_settings(settings), m_image(kMapSize * kFineness, QImage::Format_RGB32) {
    m_image.fill(Qt::white);
}

bool MapImage::LoadMapPicture(const Path& file) {
    const pictures::LoadedPicture loaded = pictures::LoadPictureFile(file);
    if (!loaded) {
        return false;
    }
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(kFineness, kFineness);
    painter.drawImage(0, 0, pictures::ToImage(loaded.picture));
    return true;
}

void MapImage::DrawMapLabel(const DatabaseEntry& parent) {
    const int fontPixels = page::PixelsOfPoints(m_settings.largeText ? 16 : 8);
    const int blankWidth = (fontPixels + 1) / 2;
    const int markSide = m_settings.showBookmarkMarks ? kMarkSide : 0;
    const int iconsWidth = markSide + kIconSide;
    const QRect label(Coordinate(parent.tags, "MAPX", kDefaultPlace.x(), kMapSize.width()),
                      Coordinate(parent.tags, "MAPY", kDefaultPlace.y(), kMapSize.height()),
                      iconsWidth + 2 * LabelChars(m_settings) * blankWidth + kExtraWidth, fontPixels + kExtraHeight);

    QPainter painter(&m_image);
    painter.scale(kFineness, kFineness);
    if (const std::optional<std::uint32_t> fill = MapColour(m_settings.cardFillColour)) {
        painter.fillRect(label, QColor(*fill));
    }
    if (m_settings.showBookmarkMarks) {
        desktop::DrawPicture(painter, "map/bookmark_off", IconPlace(label, 0, markSide));
    }
    desktop::DrawPicture(painter, parent.tags.Number("MINC") > 0 ? "databases/family" : "databases/parent",
                         IconPlace(label, markSide, kIconSide));
    painter.setFont(page::FontOfFace("ＭＳ ゴシック", fontPixels));
    painter.setPen(QColor(MapColour(m_settings.cardTextColour).value_or(0)));
    painter.drawText(label.adjusted(iconsWidth + kTextIndent, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine,
                     ToQt(MakeLabelText(parent.tags, m_settings)));
}

}  // namespace kuralim::printing
