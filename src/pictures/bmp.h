#pragma once

#include <optional>

#include "base/bytes.h"
#include "base/path.h"
#include "pictures/dib.h"

namespace kuralim::pictures {

/// The size in a BMP file's header, or nothing when the header is unsound.
std::optional<QSize> GetBmpSize(ByteView file);

/// Decodes a BMP file of 1 to 32 bits: plain, run-length encoded or with bit masks, bottom-up or top-down.
/// Empty when it is damaged, cut short or too large.
Dib LoadBmp(ByteView file);

enum class BmpCompression { None, RunLength };

/// A whole BMP file with a 40-byte header. Pictures deeper than 8 bits are written with 24; only those of 4 and
/// 8 bits can be run-length encoded.
Bytes EncodeBmp(const Dib& dib, BmpCompression compression = BmpCompression::None);

/// Replaces `path` by the picture. On failure the old file stays.
bool WriteBmpFile(const Path& path, const Dib& dib);

}  // namespace kuralim::pictures
