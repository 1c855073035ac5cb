#include "pictures/dib.h"

#include <algorithm>
#include <new>

namespace kuralim::pictures {

Dib Dib::Create(QSize size, int bitCount) {
    if (size.isEmpty() || ExceedsLimit(size, kMaxPictureBytes)) {
        return {};
    }
    Dib dib;
    dib.m_size = size;
    dib.m_bitCount = bitCount;
    try {
        if (dib.IsIndexed()) {
            dib.m_palette.assign(std::size_t{1} << bitCount, kOpaque);
            dib.m_indices.resize(dib.RowStart(size.height()));
        } else {
            dib.m_pixels.resize(dib.RowStart(size.height()));
        }
    } catch (const std::bad_alloc&) {
        return {};
    }
    return dib;
}

Dib Dib::CreateLike(QSize size) const {
    Dib dib = IsEmpty() ? Dib() : Create(size, m_bitCount);
    if (!dib.IsEmpty()) {
        dib.m_palette = m_palette;
    }
    return dib;
}

std::array<Pixel, 256> Dib::FullPalette(Pixel filler) const {
    std::array<Pixel, 256> table;
    table.fill(filler);
    std::copy_n(m_palette.begin(), std::min(m_palette.size(), table.size()), table.begin());
    return table;
}

Pixel Dib::ReadPixel(int x, int y) const {
    if (!IsIndexed()) {
        return PixelRow(y)[x];
    }
    const std::size_t index = IndexRow(y)[x];
    return index < m_palette.size() ? m_palette[index] : kOpaque;
}

void Dib::ReadRow(int y, Pixel* out, Pixel filler) const {
    if (!IsIndexed()) {
        std::copy_n(PixelRow(y), Width(), out);
        return;
    }
    const std::span<const Pixel> palette = m_palette;
    std::transform(IndexRow(y), IndexRow(y) + Width(), out,
                   [palette, filler](std::size_t index) { return index < palette.size() ? palette[index] : filler; });
}

bool IsSingleColorDib(const Dib& dib, Color color) {
    const Pixel wanted = ToPixel(color);
    const auto differs = [wanted](Pixel pixel) { return (pixel | kOpaque) != wanted; };
    if (!dib.IsIndexed()) {
        return std::ranges::any_of(dib.Pixels(), differs);
    }
    const auto palette = dib.FullPalette();
    return std::ranges::any_of(dib.Indices(), [&](std::uint8_t index) { return differs(palette[index]); });
}

bool IsUniform(const Dib& dib) {
    const auto uniform = [](auto values) {
        return std::adjacent_find(values.begin(), values.end(), std::not_equal_to()) == values.end();
    };
    return uniform(dib.Indices()) && uniform(dib.Pixels());
}

}  // namespace kuralim::pictures
