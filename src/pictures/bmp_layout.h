#pragma once

#include <cstdint>

/// What the reader and the writer of BMP files agree on.
namespace kuralim::pictures::bmp {

inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::size_t kInfoHeaderSize = 40;
inline constexpr std::size_t kColorEntrySize = 4;

enum class Compression : std::uint32_t { None = 0, RunLength8 = 1, RunLength4 = 2, BitFields = 3 };

/// In run-length data, what a zero count is followed by. Higher values announce that many literal pixels.
enum Escape : std::uint8_t { kEndOfRow = 0, kEndOfPicture = 1, kJump = 2 };

/// The length of a stored row: whole 32-bit words.
constexpr std::uint64_t DibStride(int width, int bitCount) {
    return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32 * 4;
}

}  // namespace kuralim::pictures::bmp
