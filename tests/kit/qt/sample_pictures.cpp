#include "kit/qt/sample_pictures.h"

#include <QBuffer>
#include <QPainter>

#include "desktop/look.h"

namespace kuralim::kit {

Bytes PngOf(const QImage& image) {
    QBuffer file;
    image.save(&file, "PNG");
    return {file.data().begin(), file.data().end()};
}

QRect AreaOf(const QImage& image, const QColor& colour) {
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            area |= image.pixelColor(x, y) == colour ? QRect(x, y, 1, 1) : QRect();
        }
    }
    return area;
}

Bytes SolidPng(int width, int height, const QColor& colour) {
    QImage image(width, height, colour.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    image.fill(colour);
    return PngOf(image);
}

Bytes ArtworkPng(const QString& name, int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    desktop::DrawPicture(painter, name, image.rect());
    painter.end();
    return PngOf(image);
}

}  // namespace kuralim::kit
