#include "pictures/gif_lzw.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kuralim::pictures {
namespace {

constexpr int kMaxCodeWidth = 12;
constexpr int kMaxCodes = 1 << kMaxCodeWidth;

/// Reads codes, least significant bit first, across the sub-blocks.
class CodeReader {
public:
    explicit CodeReader(ByteView subBlocks) : m_next(subBlocks.data()), m_end(m_next + subBlocks.size()) {}

    std::optional<int> Read(int width) {
        while (m_bitCount < width) {
            if (m_leftInBlock == 0 && m_next != m_end) {
                m_leftInBlock = *m_next++;
            }
            if (m_leftInBlock == 0 || m_next == m_end) {
                return std::nullopt;
            }
            m_bits |= static_cast<std::uint32_t>(*m_next++) << m_bitCount;
            m_bitCount += 8;
            --m_leftInBlock;
        }
        const int code = static_cast<int>(m_bits & ((1U << width) - 1));
        m_bits >>= width;
        m_bitCount -= width;
        return code;
    }

private:
    const std::uint8_t* m_next;
    const std::uint8_t* m_end;
    int m_leftInBlock = 0;
    std::uint32_t m_bits = 0;
    int m_bitCount = 0;
};

/// Writes codes, least significant bit first, and cuts them into sub-blocks.
class CodeWriter {
public:
    void Write(int code, int width) {
        m_bits |= static_cast<std::uint32_t>(code) << m_bitCount;
        m_bitCount += width;
        while (m_bitCount >= 8) {
            Put(static_cast<std::uint8_t>(m_bits));
            m_bits >>= 8;
            m_bitCount -= 8;
        }
    }

    Bytes Finish() {
        if (m_bitCount > 0) {
            Put(static_cast<std::uint8_t>(m_bits));
        }
        m_blocks.push_back(0);
        return std::move(m_blocks);
    }

private:
    static constexpr std::size_t kLongestBlock = 255;

    void Put(std::uint8_t byte) {
        if (m_blocks.size() == m_lengthAt + 1 + kLongestBlock || m_blocks.empty()) {
            m_lengthAt = m_blocks.size();
            m_blocks.push_back(0);
        }
        m_blocks.push_back(byte);
        ++m_blocks[m_lengthAt];
    }

    Bytes m_blocks;
    std::size_t m_lengthAt = 0;
    std::uint32_t m_bits = 0;
    int m_bitCount = 0;
};

/// Every string of the table has been written before, so an entry is just a stretch of the output. There is no
/// chain of prefixes to follow, and so none that hostile data could turn into a loop.
struct Stretch {
    std::size_t start = 0;
    std::size_t length = 0;
};

}  // namespace

std::size_t GifDecodeLzw(ByteView subBlocks, int minimumCodeSize, std::span<std::uint8_t> pixels) {
    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;
    CodeReader reader(subBlocks);
    std::vector<Stretch> table(kMaxCodes);
    int width = minimumCodeSize + 1;
    int nextFree = endCode + 1;
    Stretch previous;
    std::size_t filled = 0;

    while (filled < pixels.size()) {
        const int code = reader.Read(width).value_or(endCode);
        if (code == clearCode) {
            width = minimumCodeSize + 1;
            nextFree = endCode + 1;
            previous = {};
            continue;
        }
        if (code == endCode || (previous.length == 0 && code > clearCode)) {
            break;
        }
        // The previous string and the first byte of this one, which follows it in the output.
        const Stretch extended{previous.start, previous.length + 1};
        Stretch current{filled, 1};
        if (code < clearCode) {
            pixels[filled] = static_cast<std::uint8_t>(code);
        } else {
            const Stretch source = code < nextFree ? table[code] : extended;
            current.length = std::min(source.length, pixels.size() - filled);
            // The last byte may be the first one written here, so it is copied after the others.
            std::copy_n(&pixels[source.start], current.length - 1, &pixels[filled]);
            pixels[filled + current.length - 1] = pixels[source.start + current.length - 1];
        }
        if (previous.length > 0 && nextFree < kMaxCodes) {
            table[nextFree++] = extended;
        }
        if (nextFree >= 1 << width && width < kMaxCodeWidth) {
            ++width;
        }
        filled += current.length;
        previous = current;
    }
    return filled;
}

Bytes GifEncodeLzw(std::span<const std::uint8_t> pixels, int minimumCodeSize) {
    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;
    CodeWriter writer;
    // A string is its longest known prefix's code and one more pixel.
    std::unordered_map<std::uint32_t, int> table;
    int width = minimumCodeSize + 1;
    int nextFree = endCode + 1;
    writer.Write(clearCode, width);
    std::optional<int> prefix;
    for (const std::uint8_t pixel : pixels) {
        if (!prefix) {
            prefix = pixel;
            continue;
        }
        const std::uint32_t key = static_cast<std::uint32_t>(*prefix) << 8 | pixel;
        if (const auto known = table.find(key); known != table.end()) {
            prefix = known->second;
            continue;
        }
        writer.Write(*prefix, width);
        table.emplace(key, nextFree++);
        // The reader adds this string only once it has the next code, so it widens a code later than here.
        if (nextFree > 1 << width && width < kMaxCodeWidth) {
            ++width;
        }
        if (nextFree == kMaxCodes) {
            writer.Write(clearCode, width);
            table.clear();
            width = minimumCodeSize + 1;
            nextFree = endCode + 1;
        }
        prefix = pixel;
    }
    if (prefix) {
        writer.Write(*prefix, width);
    }
    writer.Write(endCode, width);
    return writer.Finish();
}

}  // namespace kuralim::pictures
