#pragma once

#include <QPoint>
#include <functional>
#include <optional>

#include "base/bytes.h"
#include "base/path.h"
#include "pictures/dib.h"

/// Recognising, measuring and decoding a picture of any format. Every byte is treated as hostile.
namespace kuralim::pictures {

/// What DDBLimit allows at four bytes a pixel: in the editor and client, and in the viewer and batch printing.
inline constexpr std::int64_t kEditingSizeLimit = 32'000'000;
inline constexpr std::int64_t kViewingSizeLimit = 16'000'000;

enum class PictureFormat { Unknown, Bmp, Gif, Png, Jpeg, Metafile };

/// A decoded picture; of a GIF, its first image.
struct Picture {
    PictureFormat format = PictureFormat::Unknown;
    Dib dib;
    Transparency transparency;
    /// The size on a page: a GIF's logical screen, else that of `dib`.
    QSize screen;
    /// Where `dib` lies in `screen`.
    QPoint offset;
    /// A GIF of two or more images.
    bool animated = false;

    /// The size as a stamp or in a chooser: the logical screen only for an animation.
    QSize NaturalSize() const { return animated ? screen : dib.Size(); }
};

enum class PictureError { None, Unreadable, NotAPicture, Damaged, TooLarge, NoMemory };

/// A picture, or why there is none.
struct LoadedPicture {
    PictureError error = PictureError::None;
    Picture picture;

    explicit operator bool() const { return error == PictureError::None; }
};

/// Draws an enhanced metafile at a size, as 32-bit pixels with alpha; empty when it cannot. See desktop/metafile.h.
using MetafileRenderer = std::function<Dib(ByteView metafile, QSize size)>;

/// By content alone, in the order BMP, GIF, PNG, JPEG. Metafiles are known only by their name.
PictureFormat RecognisePicture(ByteView file);

/// Whether the name ends in ".emf", in any case.
bool IsMetafileName(const Path& path);

/// The size of an enhanced metafile's frame at 96 dpi, or nothing when its header is unsound.
std::optional<QSize> GetMetafileSize(ByteView file);

/// The room a picture takes on a page, Picture::screen, from the headers alone; 0 x 0 when they are unsound.
QSize MeasurePicture(ByteView file);

/// The same for a file, metafiles included.
QSize GetPictureFileSize(const Path& path);

/// Decodes by content. A picture above `sizeLimit` is refused as TooLarge before anything is allocated.
LoadedPicture DecodePicture(ByteView file, std::optional<std::int64_t> sizeLimit = {});

/// Reads and decodes a file. With a renderer, ".emf" files are drawn at their natural size.
LoadedPicture LoadPictureFile(const Path& path, std::optional<std::int64_t> sizeLimit = {},
                              const MetafileRenderer& renderMetafile = {});

/// The picture file that a temporary name stands for: the first that exists with ".emf", ".PNG", ".GIF", ".JPG",
/// ".JPEG" or ".BMP" in place of the final ".TMP". Nothing when none exists or the name does not end so.
std::optional<Path> FindPictureFile(const Path& temporaryName);

}  // namespace kuralim::pictures
