#pragma once

#include "base/bytes.h"

namespace kuralim::kit {

/// An enhanced metafile of 192 x 96 pixels at 96 dpi whose left half is a red rectangle.
inline Bytes BuildMetafile() {
    enum Record { kHeader = 1, kEnd = 14, kSelectObject = 37, kCreateBrush = 39, kRectangle = 43 };
    constexpr std::uint32_t kSignature = 0x464D4520;
    constexpr std::size_t kFileSizeAt = 48;
    Bytes file;
    const auto put = [&file](Record type, std::initializer_list<std::uint32_t> fields) {
        ByteWriter out(file);
        out.Le32(type);
        out.Le32(8 + 4 * fields.size());
        for (const std::uint32_t field : fields) {
            out.Le32(field);
        }
    };
    // Bounds, frame, signature, version, size, records, handles, no description or palette, the recording screen.
    put(kHeader, {0, 0, 192, 96, 0, 0, 5080, 2540, kSignature, 0x10000, 0, 5, 2, 0, 0, 0, 960, 960, 254, 254});
    put(kCreateBrush, {1, 0, 0x0000FF, 0});
    put(kSelectObject, {1});
    put(kRectangle, {0, 0, 96, 96});
    put(kEnd, {0, 16, 20});
    StoreLe32(&file[kFileSizeAt], file.size());
    return file;
}

}  // namespace kuralim::kit
