#pragma once

#include <QPainter>
#include <QString>
#include <QSvgRenderer>

// Shared by the programs and by the build step that draws the pictures of their first screens in advance, so that
// both give the same pixels.
namespace kuralim::pictures {

/// Where a picture of `natural` proportions goes in `area`: as large as fits, centred.
inline QRectF FitPicture(QSizeF natural, const QRectF& area) {
    QRectF target({}, natural.scaled(area.size(), Qt::KeepAspectRatio));
    target.moveCenter(area.center());
    return target;
}

inline void DrawSvg(QPainter& painter, QSvgRenderer& renderer, const QRectF& area) {
    painter.save();
    renderer.render(&painter, FitPicture(renderer.viewBoxF().size(), area));
    painter.restore();
}

/// A transparent image of `pixels` with the picture drawn to fill it.
inline QImage RenderSvg(QSvgRenderer& renderer, QSize pixels) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DrawSvg(painter, renderer, image.rect());
    return image;
}

/// The resource of a picture drawn in advance at `pixels`, which may not exist. It holds the rows of a
/// `Format_ARGB32_Premultiplied` image without gaps, which need no decoding.
inline QString PrerenderedPath(const QString& name, QSize pixels) {
    return QString(":/prerendered/%1@%2x%3.argb").arg(name).arg(pixels.width()).arg(pixels.height());
}

}  // namespace kuralim::pictures
