#pragma once

#include <cstdlib>

#include "pictures/drawing.h"

namespace kuralim::pictures {

/// Small enough to keep the runs fast; the code is the same for larger pictures.
inline constexpr std::int64_t kFuzzedSizeLimit = 1 << 18;

/// Whatever decodes must have the size that its headers promised, and must draw.
inline void Exercise(ByteView file, PictureFormat format) {
    if (RecognisePicture(file) != format) {
        return;
    }
    const LoadedPicture loaded = DecodePicture(file, kFuzzedSizeLimit);
    if (loaded && loaded.picture.NaturalSize() != MeasurePicture(file)) {
        std::abort();
    }
    QImage target(16, 16, QImage::Format_RGB32);
    TilePicture(target, loaded.picture, target.rect());
    DrawPicture(target, loaded.picture, {-2, -2, 0, 0});
}

}  // namespace kuralim::pictures
