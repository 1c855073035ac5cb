#include "page/picture_painter.h"

#include <QPainter>

#include "formats/note/note.h"
#include "pictures/drawing.h"

namespace kuralim::page {
namespace {

/// As pictures::ToBackgroundTile, but the usual drawing is not copied: the image is valid as long as `picture`.
QImage BackgroundTileOf(const pictures::Picture& picture) {
    const pictures::Dib& dib = picture.dib;
    if (dib.IsIndexed() || picture.transparency.mode != pictures::Transparency::Mode::None) {
        return pictures::ToBackgroundTile(picture);
    }
    return {reinterpret_cast<const uchar*>(dib.Pixels().data()), dib.Width(), dib.Height(), QImage::Format_RGB32};
}

}  // namespace

bool DrawStretched(QPainter& painter, const QImage& image, const QRect& place) {
    if (place.isEmpty() || image.isNull()) {
        return true;
    }
    // A painter only blends neighbouring pixels, which is too little for shrinking.
    QImage shrunk = image.scaled(image.size().boundedTo(place.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Converted for blending here, not inside the painter, which draws nothing where it finds no memory for it.
    if (shrunk.hasAlphaChannel()) {
        shrunk = std::move(shrunk).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (shrunk.isNull()) {
        return false;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(place, shrunk);
    painter.restore();
    return true;
}

bool DrawPicturePart(QPainter& painter, const QImage& image, const QRect& frame, QSize screen, const QRect& place) {
    if (place.isEmpty()) {
        return true;
    }
    painter.save();
    painter.setClipRect(place, Qt::IntersectClip);
    const bool drawn = DrawStretched(painter, image, pictures::PlaceFrame(frame, screen, place));
    painter.restore();
    return drawn;
}

bool DrawInlinePicture(QPainter& painter, const pictures::Picture& picture, const QRect& place, TwoColourRule rule) {
    const bool isStencil = rule == TwoColourRule::Stencil && picture.dib.BitCount() == 1 &&
                           picture.transparency.mode == pictures::Transparency::Mode::None;
    const QImage image = pictures::ToImage(picture.dib, picture.transparency);
    if (image.isNull() && !picture.dib.Size().isEmpty()) {
        return false;
    }
    painter.save();
    painter.setCompositionMode(isStencil ? QPainter::CompositionMode_Multiply : QPainter::CompositionMode_SourceOver);
    const bool drawn = DrawPicturePart(painter, image, {picture.offset, picture.dib.Size()}, picture.screen, place);
    painter.restore();
    return drawn;
}

void DrawBackgroundPicture(QPainter& painter, const pictures::Picture& picture, double scale) {
    const QSize page(kPageWidth, kPageHeight);
    QImage tile = BackgroundTileOf(picture);
    if (tile.width() > page.width() || tile.height() > page.height()) {
        tile = tile.copy({{}, tile.size().boundedTo(page)});
    }
    if (tile.isNull()) {
        return;
    }
    tile = tile.scaled((tile.size() * scale).expandedTo({1, 1}), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (tile.size() == page * scale) {
        // Much quicker than a brush.
        painter.drawImage(0, 0, tile);
    } else {
        painter.fillRect(QRect({}, page * scale), QBrush(tile));
    }
}

}  // namespace kuralim::page
