#include "page/scaling.h"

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

QSize ScaledPage(double scale) {
    return QSize(kPageWidth, kPageHeight) * scale;
}

}  // namespace kuralim::page
