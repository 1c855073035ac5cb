#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "pictures/bmp.h"
#include "pictures/bmp_layout.h"

namespace kuralim::pictures {
namespace {

using namespace bmp;

constexpr std::size_t kPixelOffsetAt = 10;
constexpr std::size_t kInfoSizeAt = 14;
constexpr std::size_t kWidthAt = 18;
constexpr std::size_t kHeightAt = 22;
constexpr std::size_t kBitCountAt = 28;
constexpr std::size_t kCompressionAt = 30;
constexpr std::size_t kImageSizeAt = 34;
constexpr std::size_t kColorsUsedAt = 46;
constexpr std::size_t kMasksAt = kFileHeaderSize + kInfoHeaderSize;
constexpr std::size_t kMasksSize = 12;

struct Header {
    QSize size;
    bool topDown = false;
    int bitCount = 0;
    Compression compression = Compression::None;

    bool IsRunLength() const {
        return compression == Compression::RunLength4 || compression == Compression::RunLength8;
    }
    int RowFromTop(int stored) const { return topDown ? stored : size.height() - 1 - stored; }
};

bool IsKnownEncoding(int bits, Compression compression) {
    switch (compression) {
    case Compression::None: return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case Compression::RunLength8: return bits == 8;
    case Compression::RunLength4: return bits == 4;
    case Compression::BitFields: return bits == 16 || bits == 32;
    }
    return false;
}

std::optional<Header> ReadHeader(ByteView file) {
    if (file.size() < kMasksAt || file[0] != 'B' || file[1] != 'M' || LoadLe32(&file[kInfoSizeAt]) < kInfoHeaderSize) {
        return std::nullopt;
    }
    const auto width = static_cast<std::int32_t>(LoadLe32(&file[kWidthAt]));
    const auto height = static_cast<std::int32_t>(LoadLe32(&file[kHeightAt]));
    if (width < 1 || height == 0 || height == std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    const Header header{{width, std::abs(height)},
                        height < 0,
                        LoadLe16(&file[kBitCountAt]),
                        static_cast<Compression>(LoadLe32(&file[kCompressionAt]))};
    return IsKnownEncoding(header.bitCount, header.compression) ? std::optional(header) : std::nullopt;
}

std::optional<ByteView> WholeSlice(ByteView file, std::uint64_t offset, std::uint64_t length) {
    if (offset > file.size() || length > file.size() - offset) {
        return std::nullopt;
    }
    return file.subspan(offset, length);
}

/// The colour table; an empty one above 8 bits, where it is only a hint for palette screens.
std::optional<std::vector<Pixel>> ReadColorTable(ByteView file, int bitCount) {
    std::vector<Pixel> palette;
    if (bitCount > 8) {
        return palette;
    }
    const std::uint64_t most = 1U << bitCount;
    const std::uint64_t used = LoadLe32(&file[kColorsUsedAt]);
    const auto table =
        WholeSlice(file, kFileHeaderSize + LoadLe32(&file[kInfoSizeAt]), (used ? used : most) * kColorEntrySize);
    if (used > most || !table) {
        return std::nullopt;
    }
    for (std::size_t at = 0; at < table->size(); at += kColorEntrySize) {
        palette.push_back(kOpaque | LoadLe32(&(*table)[at]));
    }
    return palette;
}

std::optional<ByteView> FindPixels(ByteView file, const Header& header) {
    const std::uint64_t offset = LoadLe32(&file[kPixelOffsetAt]);
    if (!header.IsRunLength()) {
        return WholeSlice(file, offset, DibStride(header.size.width(), header.bitCount) * header.size.height());
    }
    const std::uint64_t length = LoadLe32(&file[kImageSizeAt]);
    return WholeSlice(file, offset, length != 0 ? length : file.size() - std::min<std::uint64_t>(offset, file.size()));
}

/// One channel of a 16- or 32-bit pixel.
class BitField {
public:
    explicit BitField(std::uint32_t mask)
        : m_mask(mask), m_shift(mask ? std::countr_zero(mask) : 0), m_width(std::countr_one(mask >> m_shift)) {}

    /// The channel as a byte. A narrower one is widened by repeating its top bits.
    int Read(std::uint32_t pixel) const {
        if (m_width == 0) {
            return 0;
        }
        std::uint32_t value = (pixel & m_mask) >> m_shift << (32 - m_width);
        for (int filled = m_width; filled < 8; filled *= 2) {
            value |= value >> filled;
        }
        return static_cast<int>(value >> 24);
    }

private:
    std::uint32_t m_mask;
    int m_shift;
    int m_width;
};

struct BitFields {
    BitField red;
    BitField green;
    BitField blue;
};

BitFields GetBitfieldMasks(ByteView file, const Header& header) {
    if (header.compression == Compression::BitFields) {
        return {BitField(LoadLe32(&file[kMasksAt])), BitField(LoadLe32(&file[kMasksAt + 4])),
                BitField(LoadLe32(&file[kMasksAt + 8]))};
    }
    if (header.bitCount == 16) {
        return {BitField(0x7C00), BitField(0x03E0), BitField(0x001F)};
    }
    return {BitField(0xFF0000), BitField(0x00FF00), BitField(0x0000FF)};
}

/// Pixel `x` of a row of 1, 4 or 8 bits.
std::uint8_t ReadIndex(const std::uint8_t* row, int x, int bitCount) {
    const int perByte = 8 / bitCount;
    // NOLINTNEXTLINE(clang-analyzer-core.DivideZero)
    return row[x / perByte] >> (8 - bitCount * (x % perByte + 1)) & ((1 << bitCount) - 1);
}

void ReadIndexRow(ByteView row, int width, int bitCount, std::uint8_t* out) {
    if (bitCount == 8) {
        std::memcpy(out, row.data(), width);
        return;
    }
    for (int x = 0; x < width; ++x) {
        out[x] = ReadIndex(row.data(), x, bitCount);
    }
}

void ReadPixelRow(ByteView row, int width, int bitCount, const BitFields& fields, Pixel* out) {
    if (bitCount == 24) {
        for (const std::uint8_t* in = row.data(), *end = in + width * 3; in != end; in += 3) {
            *out++ = MakePixel(in[2], in[1], in[0]);
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        const std::uint32_t pixel = bitCount == 16 ? LoadLe16(&row[x * 2]) : LoadLe32(&row[x * 4]);
        out[x] = MakePixel(fields.red.Read(pixel), fields.green.Read(pixel), fields.blue.Read(pixel));
    }
}

void ReadPlainRows(ByteView pixels, const Header& header, const BitFields& fields, Dib& dib) {
    const std::size_t stride = DibStride(dib.Width(), header.bitCount);
    for (int stored = 0; stored < dib.Height(); ++stored) {
        const ByteView row = pixels.subspan(stored * stride, stride);
        const int y = header.RowFromTop(stored);
        if (dib.IsIndexed()) {
            ReadIndexRow(row, dib.Width(), header.bitCount, dib.IndexRow(y));
        } else {
            ReadPixelRow(row, dib.Width(), header.bitCount, fields, dib.PixelRow(y));
        }
    }
}

/// Expands run-length data. Pixels outside the picture are dropped; those never reached keep index 0.
void ReadRuns(ByteView data, const Header& header, Dib& dib) {
    const int bits = header.bitCount;
    int x = 0;
    int stored = 0;
    const auto put = [&](std::uint8_t index) {
        if (x < dib.Width()) {
            dib.IndexRow(header.RowFromTop(stored))[x++] = index;
        }
    };
    while (data.size() >= 2 && stored < dib.Height()) {
        const int count = data[0];
        const std::uint8_t code = data[1];
        data = data.subspan(2);
        if (count > 0) {
            for (int i = 0; i < count; ++i) {
                put(ReadIndex(&code, i % (8 / bits), bits));
            }
        } else if (code == kEndOfRow) {
            x = 0;
            ++stored;
        } else {
            const std::size_t length = code == kJump ? 2 : (code * bits + 15) / 16 * 2;
            if (code == kEndOfPicture || data.size() < length) {
                return;
            }
            if (code == kJump) {
                x = std::min(x + data[0], dib.Width());
                stored += data[1];
            } else {
                for (int i = 0; i < code; ++i) {
                    put(ReadIndex(data.data(), i, bits));
                }
            }
            data = data.subspan(length);
        }
    }
}

}  // namespace

std::optional<QSize> GetBmpSize(ByteView file) {
    const auto header = ReadHeader(file);
    return header ? std::optional(header->size) : std::nullopt;
}

Dib LoadBmp(ByteView file) {
    const auto header = ReadHeader(file);
    if (!header || ExceedsLimit(header->size, kMaxPictureBytes) ||
        (header->compression == Compression::BitFields && file.size() < kMasksAt + kMasksSize)) {
        return {};
    }
    auto palette = ReadColorTable(file, header->bitCount);
    const auto pixels = FindPixels(file, *header);
    Dib dib = palette && pixels ? Dib::Create(header->size, header->bitCount) : Dib();
    if (dib.IsEmpty()) {
        return dib;
    }
    dib.Palette() = std::move(*palette);
    if (header->IsRunLength()) {
        ReadRuns(*pixels, *header, dib);
    } else {
        ReadPlainRows(*pixels, *header, GetBitfieldMasks(file, *header), dib);
    }
    return dib;
}

}  // namespace kuralim::pictures
