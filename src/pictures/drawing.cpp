#include "pictures/drawing.h"

#include <algorithm>

#include "pictures/transforms.h"

namespace kuralim::pictures {
namespace {

Pixel* RowOf(QImage& image, int y) {
    return reinterpret_cast<Pixel*>(image.scanLine(y));
}
const Pixel* RowOf(const QImage& image, int y) {
    return reinterpret_cast<const Pixel*>(image.constScanLine(y));
}

bool CanHold(QSize size) {
    return !size.isEmpty() && !ExceedsLimit(size, kMaxPictureBytes);
}

QImage StretchSmoothly(const Dib& dib, QSize size) {
    return CanHold(size) ? ToImage(dib).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : QImage();
}

Dib Capture(const QImage& image, int bitCount) {
    Dib dib = Dib::Create(image.size(), bitCount);
    for (int y = 0; y < dib.Height(); ++y) {
        std::copy_n(RowOf(image, y), dib.Width(), dib.PixelRow(y));
    }
    return dib;
}

void DrawStretched(QImage& target, const Dib& dib, Transparency transparency, const QRect& place) {
    if (place.isEmpty() || place.size() == dib.Size()) {
        BlendImage(target, ToImage(dib, transparency), place.topLeft());
    } else if (transparency.mode == Transparency::Mode::None) {
        BlendImage(target, StretchSmoothly(dib, place.size()), place.topLeft());
    } else {
        BlendImage(target, ToImage(StretchDibCopy(dib, place.size()), transparency), place.topLeft());
    }
}

}  // namespace

QImage ToImage(const Dib& dib, Transparency transparency) {
    const bool opaque = transparency.mode == Transparency::Mode::None;
    QImage image(dib.Size(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const std::span row(RowOf(image, y), image.width());
        dib.ReadRow(y, row.data());
        if (opaque) {
            std::ranges::transform(row, row.begin(), [](Pixel pixel) { return pixel | kOpaque; });
        } else if (IsColor(transparency.key)) {
            std::ranges::replace(row, ToPixel(transparency.key), ToPixel(transparency.key) & ~kOpaque);
        }
    }
    return image;
}

QImage ToImage(const Picture& picture) {
    QImage image = ToImage(picture.dib, picture.transparency);
    if (picture.offset.isNull() && picture.screen == picture.dib.Size()) {
        return image;
    }
    // A copy that reaches beyond an image is filled with zeros, which are transparent.
    return CanHold(picture.screen)
               ? image.convertToFormat(QImage::Format_ARGB32).copy({-picture.offset, picture.screen})
               : QImage();
}

Dib DibFromDC(const QImage& image, const QRect& area) {
    Dib dib = Capture((area.isEmpty() ? image : image.copy(area)).convertToFormat(QImage::Format_RGB32), 24);
    for (Pixel& pixel : dib.Pixels()) {
        pixel |= kOpaque;
    }
    return dib;
}

Dib DibWithAlpha(const QImage& image) {
    return Capture(image.convertToFormat(QImage::Format_ARGB32), 32);
}

Dib DibToBitmap(const Dib& dib, QSize size) {
    return dib.IsEmpty() ? Dib() : DibFromDC(StretchSmoothly(dib, size));
}

void BlendImage(QImage& target, const QImage& image, QPoint position) {
    const QRect area = QRect(position, image.size()) & target.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const Pixel* from = RowOf(image, y - position.y()) + (area.left() - position.x());
        Pixel* to = RowOf(target, y) + area.left();
        if (!image.hasAlphaChannel()) {
            std::copy_n(from, area.width(), to);
            continue;
        }
        std::transform(from, from + area.width(), to, to, [](Pixel pixel, Pixel background) {
            return pixel >= kOpaque ? pixel : AlphaOf(pixel) == 0 ? background : Blend(pixel, background);
        });
    }
}

void DrawDib(QImage& target, const Dib& dib, const QRect& place, Color key) {
    DrawStretched(target, dib, IsColor(key) ? Transparency{Transparency::Mode::KeyColor, key} : Transparency(), place);
}

QRect PlaceFrame(const QRect& frame, QSize screen, const QRect& place) {
    if (place.isEmpty() || screen.isEmpty() || place.size() == screen) {
        return frame.translated(place.topLeft());
    }
    // Rounding the size up keeps neighbouring frames from leaving a gap.
    constexpr double kAlmostOne = 0.99;
    constexpr double kFarOutside = 1 << 28;
    const double across = static_cast<double>(place.width()) / screen.width();
    const double down = static_cast<double>(place.height()) / screen.height();
    const auto cut = [](double value) { return static_cast<int>(std::min(value, double{kFarOutside})); };
    return {place.left() + cut(frame.left() * across), place.top() + cut(frame.top() * down),
            cut(frame.width() * across + kAlmostOne), cut(frame.height() * down + kAlmostOne)};
}

void DrawPicture(QImage& target, const Picture& picture, const QRect& place) {
    DrawStretched(target, picture.dib, picture.transparency,
                  PlaceFrame({picture.offset, picture.dib.Size()}, picture.screen, place));
}

QImage ToBackgroundTile(const Picture& picture) {
    if (picture.transparency.mode == Transparency::Mode::None) {
        return ToImage(picture.dib);
    }
    return ToImage(To24BitDib(picture.dib, picture.transparency, kWhite));
}

void TilePicture(QImage& target, const Picture& picture, const QRect& area) {
    const QImage tile = ToBackgroundTile(picture);
    const QRect covered = tile.isNull() ? QRect() : area & target.rect();
    for (int y = covered.top(); y <= covered.bottom(); ++y) {
        const Pixel* from = RowOf(tile, (y - area.top()) % tile.height());
        Pixel* to = RowOf(target, y);
        for (int x = covered.left(); x <= covered.right();) {
            const int column = (x - area.left()) % tile.width();
            const int count = std::min(tile.width() - column, covered.right() + 1 - x);
            std::copy_n(from + column, count, to + x);
            x += count;
        }
    }
}

void FillRectColor(QImage& target, const QRect& area, Color color) {
    const QRect covered = area.isEmpty() ? QRect() : area & target.rect();
    for (int y = covered.top(); y <= covered.bottom(); ++y) {
        std::fill_n(RowOf(target, y) + covered.left(), covered.width(), ToPixel(color));
    }
}

std::optional<Color> FindUnusedColor(const QImage& image, const QRect& area) {
    constexpr Color kStep = 7;
    std::vector<bool> used(kWhite + 1);
    const Dib captured = DibFromDC(image, area);
    for (const Pixel pixel : captured.Pixels()) {
        used[ToColor(pixel)] = true;
    }
    for (Color series = 0; series < kStep; ++series) {
        for (Color candidate = kWhite - series; candidate >= kStep; candidate -= kStep) {
            if (!used[candidate]) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

}  // namespace kuralim::pictures
