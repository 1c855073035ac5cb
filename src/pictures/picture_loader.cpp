#include "pictures/picture_loader.h"

#include "pictures/bmp.h"
#include "pictures/color_reduction.h"
#include "pictures/drawing.h"

namespace kuralim::pictures {

CPictureLoader::CPictureLoader(bool ddbLimit, std::function<void()> onTooLarge)
    : m_stamp(ddbLimit, std::move(onTooLarge)) {}

QSize CPictureLoader::LoadPicture(QImage& target, const Path& file, const QRect& place, StampBackground background,
                                  Turn turn) {
    return m_stamp.Load(target, file, place, {background, kBackgroundColour, turn});
}

void CPictureLoader::DrawFile(QImage& target, const Path& file, const QRect& destination, const QRect& source) const {
    FillRectColor(target, destination, kWhite);
    Picture picture = LoadPictureFile(file).picture;
    if (picture.format != PictureFormat::Bmp && picture.format != PictureFormat::Png) {
        return;
    }
    const QImage image = ToImage(Flatten(std::move(picture)));
    const QRect shown = source & image.rect();
    if (shown.isEmpty() || destination.isEmpty()) {
        return;
    }
    // Where the source reaches beyond the picture, the destination shrinks in proportion.
    const double across = static_cast<double>(destination.width()) / source.width();
    const double down = static_cast<double>(destination.height()) / source.height();
    const QSize size(qRound(shown.width() * across), qRound(shown.height() * down));
    BlendImage(target, image.copy(shown).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
               destination.topLeft());
}

bool CPictureLoader::PngFileToBmp(const Path& pngFile, const Path& bmpFile) const {
    Picture picture = LoadPictureFile(pngFile).picture;
    if (picture.format != PictureFormat::Png) {
        return false;
    }
    const Dib dib = Flatten(std::move(picture));
    return WriteBmpFile(bmpFile, dib.IsIndexed() ? dib : CColorQuantizer().Quantize(dib));
}

Dib CPictureLoader::Flatten(Picture picture) const {
    if (picture.transparency.mode == Transparency::Mode::None) {
        return std::move(picture.dib);
    }
    return To24BitDib(picture.dib, picture.transparency, kBackgroundColour);
}

}  // namespace kuralim::pictures
