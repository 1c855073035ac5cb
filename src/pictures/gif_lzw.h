#pragma once

#include "base/bytes.h"

namespace kuralim::pictures {

/// Expands the code stream of a GIF image into `pixels` and gives how many it filled. `subBlocks` is the data with
/// its length bytes; `minimumCodeSize` is at most 8. Damage ends the decoding early and is no error.
std::size_t GifDecodeLzw(ByteView subBlocks, int minimumCodeSize, std::span<std::uint8_t> pixels);

/// Compresses `pixels`, each below 2 to the power of `minimumCodeSize` (2 to 8), into the code stream of a GIF image,
/// as sub-blocks ending in an empty one.
Bytes GifEncodeLzw(std::span<const std::uint8_t> pixels, int minimumCodeSize);

}  // namespace kuralim::pictures
