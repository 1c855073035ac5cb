#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"

namespace kuralim::kit {

struct GifImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    /// Row after row from the top; a single index fills the image.
    Bytes indices;
    std::optional<int> transparentIndex;
    int delay = 0;  ///< In hundredths of a second.
    int disposal = 0;
    bool interlaced = false;
};

/// A GIF file with one global table of `colors` (0xRRGGBB), made up with black to a power of two.
Bytes BuildGif(int screenWidth, int screenHeight, const std::vector<std::uint32_t>& colors,
               const std::vector<GifImage>& images);

}  // namespace kuralim::kit
