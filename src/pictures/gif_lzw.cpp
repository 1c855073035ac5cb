#include "pictures/gif_lzw.h"

#include <algorithm>
#include <optional>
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

}  // namespace kuralim::pictures
