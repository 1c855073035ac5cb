#include "base/files.h"
#include "pictures/bmp.h"
#include "pictures/bmp_layout.h"

namespace kuralim::pictures {
namespace {

using namespace bmp;

Bytes EncodePlainRows(const Dib& dib, int bitCount) {
    const std::size_t stride = DibStride(dib.Width(), bitCount);
    Bytes rows(stride * dib.Height());
    for (int y = 0; y < dib.Height(); ++y) {
        std::uint8_t* out = rows.data() + stride * (dib.Height() - 1 - y);
        if (dib.IsIndexed()) {
            const int perByte = 8 / bitCount;
            for (int x = 0; x < dib.Width(); ++x) {
                out[x / perByte] |= dib.IndexRow(y)[x] << (8 - bitCount * (x % perByte + 1));
            }
        } else {
            for (const Pixel pixel : std::span(dib.PixelRow(y), dib.Width())) {
                *out++ = BlueOf(pixel);
                *out++ = GreenOf(pixel);
                *out++ = RedOf(pixel);
            }
        }
    }
    return rows;
}

Bytes EncodeRuns(const Dib& dib) {
    constexpr int kLongestRun = 255;
    Bytes runs;
    for (int y = dib.Height() - 1; y >= 0; --y) {
        const std::uint8_t* row = dib.IndexRow(y);
        for (int x = 0, length = 0; x < dib.Width(); x += length) {
            for (length = 1; length < kLongestRun && x + length < dib.Width() && row[x + length] == row[x];) {
                ++length;
            }
            runs.push_back(length);
            runs.push_back(dib.BitCount() == 4 ? row[x] << 4 | row[x] : row[x]);
        }
        runs.push_back(0);
        runs.push_back(y > 0 ? kEndOfRow : kEndOfPicture);
    }
    return runs;
}

Compression ChooseCompression(int bitCount, BmpCompression wanted) {
    if (wanted == BmpCompression::None || (bitCount != 4 && bitCount != 8)) {
        return Compression::None;
    }
    return bitCount == 4 ? Compression::RunLength4 : Compression::RunLength8;
}

}  // namespace

Bytes EncodeBmp(const Dib& dib, BmpCompression compression) {
    const int bitCount = dib.IsIndexed() ? dib.BitCount() : 24;
    const Compression encoding = ChooseCompression(bitCount, compression);
    const Bytes pixels = encoding == Compression::None ? EncodePlainRows(dib, bitCount) : EncodeRuns(dib);
    const std::size_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + dib.Palette().size() * kColorEntrySize;

    Bytes file{'B', 'M'};
    file.reserve(pixelOffset + pixels.size());
    ByteWriter out(file);
    out.Le32(pixelOffset + pixels.size());
    out.Le32(0);
    out.Le32(pixelOffset);

    out.Le32(kInfoHeaderSize);
    out.Le32(dib.Width());
    out.Le32(dib.Height());
    out.Le16(1);  // planes
    out.Le16(bitCount);
    out.Le32(static_cast<std::uint32_t>(encoding));
    out.Le32(pixels.size());
    out.Le32(0);  // no resolution across
    out.Le32(0);  // nor down
    out.Le32(dib.Palette().size());
    out.Le32(0);  // all colours are important

    for (const Pixel entry : dib.Palette()) {
        out.Le32(entry & ~kOpaque);
    }
    out.Put(pixels);
    return file;
}

bool WriteBmpFile(const Path& path, const Dib& dib) {
    return !dib.IsEmpty() && ReplaceFile(path, EncodeBmp(dib));
}

}  // namespace kuralim::pictures
