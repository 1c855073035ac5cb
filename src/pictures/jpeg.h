#pragma once

#include <optional>

#include "base/bytes.h"
#include "pictures/dib.h"

namespace kuralim::pictures {

/// Whether a start-of-image marker comes before any end-of-image marker.
bool IsJpegData(ByteView file);

/// The JPEG decoder.
class CPicture {
public:
    /// The size in the frame header, or nothing when there is none.
    static std::optional<QSize> GetSize(ByteView file);

    /// Grey pictures come with 8 bits, all others with 24. Empty when the data is damaged or the picture too large.
    static Dib LoadToDib(ByteView file);
};

}  // namespace kuralim::pictures
