#pragma once

#include <QImage>

#include "base/bytes.h"

namespace kuralim::publishing {

/// A small picture as a GIF file of its most frequent colours, uncompressed. Mostly transparent pixels become wholly
/// so; the others are laid over `ground`.
Bytes EncodeGif(const QImage& image, QRgb ground);

}  // namespace kuralim::publishing
