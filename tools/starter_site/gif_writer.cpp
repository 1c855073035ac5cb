#include "gif_writer.h"

#include <algorithm>
#include <map>

#include "pictures/color_reduction.h"

namespace kuralim::publishing {
namespace {

// With 128 colours every code is one byte, as long as the decoder's table is cleared before it outgrows that.
constexpr int kColourBits = 7;
constexpr int kColourCount = 1 << kColourBits;
constexpr int kTransparentIndex = kColourCount - 1;
constexpr int kClearCode = kColourCount;
constexpr int kEndCode = kClearCode + 1;
constexpr std::size_t kCodesPerClear = 100;
constexpr int kLeastVisibleAlpha = 96;

std::vector<pictures::Pixel> FrequentColours(const std::vector<pictures::Pixel>& pixels) {
    std::map<pictures::Pixel, int> counts;
    std::vector<pictures::Pixel> colours;
    for (const pictures::Pixel pixel : pixels) {
        if (counts[pixel]++ == 0) {
            colours.push_back(pixel);
        }
    }
    std::ranges::stable_sort(colours, std::greater(), [&](pictures::Pixel colour) { return counts[colour]; });
    colours.resize(kTransparentIndex, colours.front());
    return colours;
}

void WriteHeader(ByteWriter& out, QSize size, const std::vector<pictures::Pixel>& colours) {
    constexpr int kHasColourTable = 0x80;
    out.Put("GIF89a");
    out.Le16(size.width());
    out.Le16(size.height());
    out.Put(Bytes{kHasColourTable | (kColourBits - 1), kTransparentIndex, 0});
    for (const pictures::Pixel colour : colours) {
        out.U8(pictures::RedOf(colour));
        out.U8(pictures::GreenOf(colour));
        out.U8(pictures::BlueOf(colour));
    }
    out.Fill(3);
    const Bytes transparencyExtension{'!', 0xF9, 4, 1, 0, 0, kTransparentIndex, 0};
    out.Put(transparencyExtension);
    out.U8(',');
    out.Le32(0);
    out.Le16(size.width());
    out.Le16(size.height());
    out.U8(0);
}

}  // namespace

Bytes EncodeGif(const QImage& image, QRgb ground) {
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    const std::span pixels(reinterpret_cast<const QRgb*>(straight.constBits()), straight.width() * straight.height());
    std::vector<pictures::Pixel> opaque;
    for (const QRgb pixel : pixels) {
        opaque.push_back(pictures::Blend(pixel, ground));
    }
    const std::vector<pictures::Pixel> colours = FrequentColours(opaque);

    Bytes file;
    ByteWriter out(file);
    WriteHeader(out, image.size(), colours);
    out.U8(kColourBits);
    for (std::size_t start = 0; start < pixels.size(); start += kCodesPerClear) {
        const std::size_t end = std::min(start + kCodesPerClear, pixels.size());
        out.U8(end - start + 1);
        out.U8(kClearCode);
        for (std::size_t i = start; i < end; ++i) {
            const bool visible = qAlpha(pixels[i]) >= kLeastVisibleAlpha;
            out.U8(visible ? pictures::NearestColor(colours, opaque[i]) : kTransparentIndex);
        }
    }
    out.Put(Bytes{1, kEndCode, 0, ';'});
    return file;
}

}  // namespace kuralim::publishing
