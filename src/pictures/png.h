#pragma once

#include <optional>
#include <span>

#include "base/bytes.h"
#include "base/path.h"
#include "pictures/dib.h"

namespace kuralim::pictures {

enum class PngResult { Ok = 0, Damaged = 1, NoMemory = 4, Truncated = 10 };

bool HasPngSignature(ByteView file);

/// The size in a PNG file's header, or nothing when there is no header.
std::optional<QSize> GetPngSize(ByteView file);

/// Decodes a PNG file. One that is cut behind its last image data still loads.
PngResult PngLoadDib(ByteView file, Dib& dib, Transparency& transparency);

struct PngWriteOptions {
    /// Pixels of `keyColor` are transparent. The colour is written as the background colour in any case.
    bool keyed = false;
    Color keyColor = kWhite;
    bool interlaced = false;
    /// Write an 8-bit palette image; more than 256 colours are reduced to the most frequent ones.
    bool palette = false;
    /// Write the alpha of the pixels, or of the colour table.
    bool alpha = false;

    /// The options that write a decoded picture with its depth and transparency.
    static PngWriteOptions Preserving(const Dib& dib, Transparency transparency);
};

/// A whole PNG file, or nothing when the picture is empty or the encoder fails.
std::optional<Bytes> EncodePng(const Dib& dib, const PngWriteOptions& options = {});

/// Replaces `path` by the picture. On failure the old file stays.
bool PngSaveDib(const Path& path, const Dib& dib, const PngWriteOptions& options = {});

/// The values of the ColorCompression setting that reduce colours; any other leaves them as they are.
inline constexpr int kCompressToPalette = 8;
inline constexpr int kCompressToHighColor = 16;

/// Encodes a drawing for a note or folder: reduces it as `colorCompression` asks, and `key` with it. An 8-bit picture
/// keeps its palette. A reduction to 256 colours keeps those of the `kept` colours that occur exactly.
std::optional<Bytes> EncodeReducedPng(const Dib& dib, int colorCompression, Color key = kNoColor,
                                      std::span<const Color> kept = {});

}  // namespace kuralim::pictures
