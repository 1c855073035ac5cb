#pragma once

#include <QSize>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pictures/color.h"

namespace kuralim::pictures {

/// No picture may need more than this at four bytes a pixel, whatever the settings say.
inline constexpr std::int64_t kMaxPictureBytes = std::int64_t{256} << 20;

/// Whether a picture of this size needs more than `limit` bytes at four bytes a pixel.
constexpr bool ExceedsLimit(QSize size, std::int64_t limit) {
    return std::int64_t{size.width()} * size.height() > limit / 4;
}

/// A device-independent bitmap: the owning picture value that decoders, transforms and encoders pass around.
///
/// Rows run from the top. A picture of up to 8 bits holds one colour-table index a byte; a deeper one holds one Pixel
/// each, opaque unless its Transparency says otherwise. An empty Dib stands for "no picture".
class Dib {
public:
    Dib() = default;

    /// A zero-filled picture of 1, 4, 8, 16, 24 or 32 bits; up to 8 bits with a full, black colour table.
    /// Empty when a side is below 1, the size is above kMaxPictureBytes or memory runs out.
    static Dib Create(QSize size, int bitCount);

    /// A zero-filled picture of another size with this one's depth and colour table.
    Dib CreateLike(QSize size) const;

    bool IsEmpty() const { return m_size.isEmpty(); }
    QSize Size() const { return m_size; }
    int Width() const { return m_size.width(); }
    int Height() const { return m_size.height(); }
    int BitCount() const { return m_bitCount; }
    bool IsIndexed() const { return m_bitCount <= 8; }

    /// The colour table. It may be shorter than the indices in use.
    const std::vector<Pixel>& Palette() const { return m_palette; }
    std::vector<Pixel>& Palette() { return m_palette; }
    /// The colour table, made up to 256 entries with `filler` so that any index can be looked up.
    std::array<Pixel, 256> FullPalette(Pixel filler = kOpaque) const;

    /// All rows of an indexed picture.
    std::span<std::uint8_t> Indices() { return m_indices; }
    std::span<const std::uint8_t> Indices() const { return m_indices; }
    std::uint8_t* IndexRow(int y) { return m_indices.data() + RowStart(y); }
    const std::uint8_t* IndexRow(int y) const { return m_indices.data() + RowStart(y); }

    /// All rows of a picture deeper than 8 bits.
    std::span<Pixel> Pixels() { return m_pixels; }
    std::span<const Pixel> Pixels() const { return m_pixels; }
    Pixel* PixelRow(int y) { return m_pixels.data() + RowStart(y); }
    const Pixel* PixelRow(int y) const { return m_pixels.data() + RowStart(y); }

    /// One pixel at any depth.
    Pixel ReadPixel(int x, int y) const;
    /// Writes Width() pixels of row `y` to `out`, at any depth. Indices beyond the colour table give `filler`.
    void ReadRow(int y, Pixel* out, Pixel filler = kOpaque) const;

    bool operator==(const Dib&) const = default;

private:
    std::size_t RowStart(int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(Width()); }

    QSize m_size{0, 0};
    int m_bitCount = 0;
    std::vector<Pixel> m_palette;
    std::vector<std::uint8_t> m_indices;
    std::vector<Pixel> m_pixels;
};

/// How a decoded picture lets its background show through.
struct Transparency {
    enum class Mode {
        None,
        KeyColor,      ///< GIF: pixels of `key` are left out when drawing
        PaletteAlpha,  ///< PNG: the colour-table entries carry alpha
        GreyAlpha,     ///< PNG: grey pixels with alpha
        Alpha,         ///< PNG, metafiles: colour pixels with alpha
        RgbKey,        ///< PNG: pixels of `key` are transparent
        GreyKey,       ///< PNG: pixels of the grey `key` are transparent
    };

    Mode mode = Mode::None;
    Color key = kNoColor;

    /// Whether the picture is composed onto its background (To24BitDib) instead of being drawn with a key colour.
    bool NeedsComposition() const { return mode != Mode::None && mode != Mode::KeyColor; }

    bool operator==(const Transparency&) const = default;
};

/// True as soon as a pixel has another colour than `color`; false when the whole picture has that colour.
bool IsSingleColorDib(const Dib& dib, Color color);

/// Whether all pixels equal the first one (indexed pictures: by index).
bool IsUniform(const Dib& dib);

}  // namespace kuralim::pictures
