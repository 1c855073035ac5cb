#include "kit/gif_builder.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

namespace kuralim::kit {
namespace {

constexpr int kMaxCodes = 4096;

Bytes Compress(ByteView indices, int codeSize) {
    const int clearCode = 1 << codeSize;
    std::unordered_map<int, int> table;
    Bytes data;
    std::uint32_t bits = 0;
    int bitCount = 0;
    const auto emit = [&](int code) {
        bits |= code << bitCount;
        for (bitCount += std::bit_width(clearCode + 1 + table.size()); bitCount >= 8; bitCount -= 8, bits >>= 8) {
            data.push_back(bits);
        }
    };
    emit(clearCode);
    int prefix = indices.front();
    for (const int index : indices.subspan(1)) {
        if (const auto known = table.find(prefix << 8 | index); known != table.end()) {
            prefix = known->second;
            continue;
        }
        emit(prefix);
        if (const int code = clearCode + 2 + static_cast<int>(table.size()); code < kMaxCodes) {
            table.emplace(prefix << 8 | index, code);
        } else {
            emit(clearCode);
            table.clear();
        }
        prefix = index;
    }
    emit(prefix);
    data.push_back(bits);
    return data;
}

Bytes StoredRows(const GifImage& image) {
    Bytes indices = image.indices;
    indices.resize(static_cast<std::size_t>(image.width) * image.height, indices.front());
    if (!image.interlaced) {
        return indices;
    }
    Bytes stored;
    for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = first; y < image.height; y += step) {
            ByteWriter(stored).Put(Slice(indices, y * image.width, image.width));
        }
    }
    return stored;
}

void PutImage(ByteWriter& out, const GifImage& image, int codeSize) {
    out.Put("!\xF9\x04");
    out.U8(image.disposal << 2 | image.transparentIndex.has_value());
    out.Le16(image.delay);
    out.Le16(image.transparentIndex.value_or(0));
    out.U8(',');
    for (const int value : {image.left, image.top, image.width, image.height}) {
        out.Le16(value);
    }
    out.U8(image.interlaced ? 0x40 : 0);
    out.U8(codeSize);
    const Bytes data = Compress(StoredRows(image), codeSize);
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const ByteView block = Slice(data, at, 255);
        out.U8(block.size());
        out.Put(block);
    }
    out.U8(0);
}

}  // namespace

Bytes BuildGif(int screenWidth, int screenHeight, const std::vector<std::uint32_t>& colors,
               const std::vector<GifImage>& images) {
    const int bits = std::max<int>(1, std::bit_width(colors.size() - 1));
    Bytes file;
    ByteWriter out(file);
    out.Put("GIF89a");
    out.Le16(screenWidth);
    out.Le16(screenHeight);
    out.U8(0x80 | (bits - 1));
    out.Le16(0);
    for (const std::uint32_t color : colors) {
        out.U8(color >> 16);
        out.Be16(color);
    }
    out.Fill(((std::size_t{1} << bits) - colors.size()) * 3);
    for (const GifImage& image : images) {
        PutImage(out, image, std::max(2, bits));
    }
    out.U8(';');
    return file;
}

}  // namespace kuralim::kit
