#pragma once

#include <chrono>

#include "base/bytes.h"

// Small media files that real players accept.
namespace kuralim::kit {

/// A soft tone.
Bytes MakeWav(std::chrono::milliseconds length = std::chrono::milliseconds(200));

/// A rising scale, four notes a second.
Bytes MakeMidi(int notes = 2);

inline constexpr int kAviFramesPerSecond = 10;

/// A silent, uncompressed video. Frame n is filled with RGB(AviFrameRed(n), 160, 220).
Bytes MakeAvi(int frames = 5, int width = 64, int height = 48);

constexpr int AviFrameRed(int frame) {
    return frame * 4 % 256;
}

}  // namespace kuralim::kit
