#pragma once

#include <gmock/gmock.h>

#include <vector>

#include "pictures/drawing.h"

namespace kuralim::pictures {

inline constexpr Pixel kRed = 0xFFFF0000;
inline constexpr Pixel kGreen = 0xFF00FF00;
inline constexpr Pixel kBlue = 0xFF0000FF;
inline constexpr Pixel kWhitePixel = 0xFFFFFFFF;
inline constexpr Pixel kBlackPixel = 0xFF000000;

using Pixels = std::vector<Pixel>;

inline Dib MakeDib(QSize size, const Pixels& pixels, int bitCount = 24) {
    Dib dib = Dib::Create(size, bitCount);
    for (std::size_t i = 0; i < dib.Pixels().size(); ++i) {
        dib.Pixels()[i] = pixels[i % pixels.size()];
    }
    return dib;
}

inline QImage MakeImage(QSize size, Pixel fill) {
    return ToImage(MakeDib(size, {fill}));
}

inline Pixels PixelsOf(const Dib& dib) {
    Pixels pixels(dib.Width() * dib.Height());
    for (int y = 0; y < dib.Height(); ++y) {
        dib.ReadRow(y, &pixels[y * dib.Width()]);
    }
    return pixels;
}

inline Pixels PixelsOf(const QImage& image) {
    return PixelsOf(DibFromDC(image));
}

/// What a picture file shows on a green ground.
inline Pixels ShownOnGreen(ByteView file) {
    const LoadedPicture loaded = DecodePicture(file);
    QImage ground = MakeImage(loaded.picture.screen, kGreen);
    DrawPicture(ground, loaded.picture, {});
    return PixelsOf(ground);
}

}  // namespace kuralim::pictures
