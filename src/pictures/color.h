#pragma once

#include <cstdint>

namespace kuralim::pictures {

/// A colour as notes and settings store it: 0x00BBGGRR, red in the low byte.
using Color = std::uint32_t;

/// A pixel or colour-table entry: 0xAARRGGBB, the same as Qt's QRgb. `QColor(ToPixel(color))` gives a QColor.
using Pixel = std::uint32_t;

inline constexpr Color kBlack = 0x000000;
inline constexpr Color kWhite = 0xFFFFFF;
/// "No colour", above all as a key colour: nothing is transparent.
inline constexpr Color kNoColor = 0xFF000000;

inline constexpr Pixel kOpaque = 0xFF000000;

constexpr bool IsColor(Color color) {
    return color <= kWhite;
}

constexpr Color MakeColor(int red, int green, int blue) {
    return static_cast<Color>(red | green << 8 | blue << 16);
}

constexpr Pixel MakePixel(int red, int green, int blue, int alpha = 255) {
    return static_cast<Pixel>(alpha) << 24 | static_cast<Pixel>(red << 16 | green << 8 | blue);
}

constexpr int AlphaOf(Pixel pixel) {
    return static_cast<int>(pixel >> 24);
}
constexpr int RedOf(Pixel pixel) {
    return static_cast<int>(pixel >> 16 & 0xFF);
}
constexpr int GreenOf(Pixel pixel) {
    return static_cast<int>(pixel >> 8 & 0xFF);
}
constexpr int BlueOf(Pixel pixel) {
    return static_cast<int>(pixel & 0xFF);
}

/// The pixel's colour, without its alpha.
constexpr Color ToColor(Pixel pixel) {
    return MakeColor(RedOf(pixel), GreenOf(pixel), BlueOf(pixel));
}

/// The opaque pixel of a colour. Both forms differ only in the order of red and blue.
constexpr Pixel ToPixel(Color color) {
    return kOpaque | ToColor(color);
}

/// Lays `pixel` over `background` by its alpha. Fractions are cut, not rounded.
constexpr Pixel Blend(Pixel pixel, Pixel background) {
    const int alpha = AlphaOf(pixel);
    const auto mix = [alpha](int front, int back) { return (front * alpha + back * (255 - alpha)) / 255; };
    return MakePixel(mix(RedOf(pixel), RedOf(background)), mix(GreenOf(pixel), GreenOf(background)),
                     mix(BlueOf(pixel), BlueOf(background)));
}

}  // namespace kuralim::pictures
