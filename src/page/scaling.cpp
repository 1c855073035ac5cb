#include "page/scaling.h"

#include <cmath>

#include "formats/note/note.h"

namespace kuralim::page {

QPoint Scaled(QPoint point, double scale) {
    return {static_cast<int>(point.x() * scale), static_cast<int>(point.y() * scale)};
}

QRect Scaled(const QRect& area, double scale) {
    const QPoint corner = Scaled(area.topLeft(), scale);
    const QPoint behind = Scaled(QPoint(area.x() + area.width(), area.y() + area.height()), scale);
    return {corner, QSize(behind.x() - corner.x(), behind.y() - corner.y())};
}

namespace {

int PageUnitAt(int pixel, double scale) {
    if (!(scale > 0)) {
        return 0;
    }
    const auto scaled = [scale](int unit) { return static_cast<int>(unit * scale); };
    // The quotient may land a unit off either way; the scaling rule itself decides.
    int unit = static_cast<int>(std::floor((pixel + 1) / scale));
    while (scaled(unit) > pixel) {
        --unit;
    }
    while (scaled(unit + 1) <= pixel) {
        ++unit;
    }
    return unit;
}

}  // namespace

QPoint PagePointAt(QPoint pixel, double scale) {
    return {PageUnitAt(pixel.x(), scale), PageUnitAt(pixel.y(), scale)};
}

QSize ScaledPage(double scale) {
    return QSize(kPageWidth, kPageHeight) * scale;
}

}  // namespace kuralim::page
