#include "pictures/picture.h"

#include <new>
#include <optional>

#include "base/files.h"
#include "pictures/bmp.h"
#include "pictures/gif.h"
#include "pictures/jpeg.h"
#include "pictures/png.h"

namespace kuralim::pictures {
namespace {

constexpr QSize kNoSize{0, 0};

/// What the headers say, before any pixel is decoded.
struct Outline {
    PictureFormat format = PictureFormat::Unknown;
    QRect image;
    QSize screen;
    bool animated = false;
};

Outline ReadOutline(ByteView file) {
    const PictureFormat format = RecognisePicture(file);
    std::optional<QSize> size;
    switch (format) {
    case PictureFormat::Bmp: size = GetBmpSize(file); break;
    case PictureFormat::Png: size = GetPngSize(file); break;
    case PictureFormat::Jpeg: size = CPicture::GetSize(file); break;
    case PictureFormat::Gif: {
        GifReader reader(file);
        const QRect image = reader.Skip().value_or(QRect());
        const bool animated = reader.Skip().has_value();
        // On a page a GIF takes the room of its logical screen, its image where it lies there, as notes were laid out.
        if (reader.ScreenSize().isEmpty()) {
            return {format, {{}, image.size()}, image.size(), animated};
        }
        return {format, image, reader.ScreenSize(), animated};
    }
    default: break;
    }
    return {format, {{}, size.value_or(kNoSize)}, size.value_or(kNoSize)};
}

PictureError CheckSize(QSize size, std::optional<std::int64_t> sizeLimit) {
    if (sizeLimit && ExceedsLimit(size, *sizeLimit)) {
        return PictureError::TooLarge;
    }
    return ExceedsLimit(size, kMaxPictureBytes) ? PictureError::NoMemory : PictureError::None;
}

PictureError DecodePixels(ByteView file, Picture& picture) {
    bool outOfMemory = false;
    if (picture.format == PictureFormat::Gif) {
        GifFrame frame;
        outOfMemory = LoadGif(file, 1, frame) == GifResult::NoMemory;
        picture.dib = std::move(frame.dib);
        if (IsColor(frame.key)) {
            picture.transparency = {Transparency::Mode::KeyColor, frame.key};
        }
    } else if (picture.format == PictureFormat::Png) {
        outOfMemory = PngLoadDib(file, picture.dib, picture.transparency) == PngResult::NoMemory;
    } else {
        picture.dib = picture.format == PictureFormat::Bmp ? LoadBmp(file) : CPicture::LoadToDib(file);
    }
    if (outOfMemory) {
        return PictureError::NoMemory;
    }
    return picture.dib.IsEmpty() ? PictureError::Damaged : PictureError::None;
}

LoadedPicture DrawMetafile(ByteView file, std::optional<std::int64_t> sizeLimit, const MetafileRenderer& render) {
    const auto size = GetMetafileSize(file);
    if (const PictureError error = size ? CheckSize(*size, sizeLimit) : PictureError::Damaged;
        error != PictureError::None) {
        return {error, {}};
    }
    Dib dib = render(file, *size);
    if (dib.IsEmpty()) {
        return {PictureError::Damaged, {}};
    }
    return {PictureError::None, {PictureFormat::Metafile, std::move(dib), {Transparency::Mode::Alpha}, *size, {}}};
}

}  // namespace

PictureFormat RecognisePicture(ByteView file) {
    if (AsChars(file).starts_with("BM")) {
        return PictureFormat::Bmp;
    }
    if (AsChars(file).starts_with("GIF")) {
        return PictureFormat::Gif;
    }
    if (HasPngSignature(file)) {
        return PictureFormat::Png;
    }
    return IsJpegData(file) ? PictureFormat::Jpeg : PictureFormat::Unknown;
}

bool IsMetafileName(const Path& path) {
    return path.HasExtension(".emf");
}

std::optional<QSize> GetMetafileSize(ByteView file) {
    constexpr std::uint32_t kHeaderRecord = 1;
    constexpr std::size_t kFrameAt = 24;
    constexpr double kPixelsPerUnit = 96.0 / 2540;  // the frame is given in hundredths of a millimetre

    ByteReader reader(file);
    const std::uint32_t record = reader.Le32();
    reader.Seek(kFrameAt);
    std::array<double, 4> frame{};
    for (double& edge : frame) {
        edge = static_cast<std::int32_t>(reader.Le32());
    }
    const QSize size(qRound((frame[2] - frame[0]) * kPixelsPerUnit), qRound((frame[3] - frame[1]) * kPixelsPerUnit));
    const bool sound = record == kHeaderRecord && AsChars(reader.Take(4)) == " EMF" && !size.isEmpty();
    return sound ? std::optional(size) : std::nullopt;
}

QSize MeasurePicture(ByteView file) {
    const Outline outline = ReadOutline(file);
    return outline.image.isEmpty() ? kNoSize : outline.screen;
}

QSize GetPictureFileSize(const Path& path) {
    const Bytes file = ReadFile(path).ValueOr({});
    return IsMetafileName(path) ? GetMetafileSize(file).value_or(kNoSize) : MeasurePicture(file);
}

LoadedPicture DecodePicture(ByteView file, std::optional<std::int64_t> sizeLimit) {
    const Outline outline = ReadOutline(file);
    if (outline.image.isEmpty()) {
        return {outline.format == PictureFormat::Unknown ? PictureError::NotAPicture : PictureError::Damaged, {}};
    }
    // The limit judges both the pixels and the room they take on a page: a still on a screen above it would push the
    // text behind it off the page, so it takes no room, as any picture too large to draw. Only an animation's screen
    // is ever allocated, and so only then does the memory bound hold for it.
    PictureError error = CheckSize(outline.image.size(), sizeLimit);
    if (error == PictureError::None && outline.animated) {
        error = CheckSize(outline.screen, sizeLimit);
    } else if (error == PictureError::None && sizeLimit && ExceedsLimit(outline.screen, *sizeLimit)) {
        error = PictureError::TooLarge;
    }
    if (error != PictureError::None) {
        return {error, {}};
    }
    Picture picture{outline.format, {}, {}, outline.screen, outline.image.topLeft(), outline.animated};
    error = DecodePixels(file, picture);
    return {error, error == PictureError::None ? std::move(picture) : Picture()};
}

LoadedPicture LoadPictureFile(const Path& path, std::optional<std::int64_t> sizeLimit,
                              const MetafileRenderer& renderMetafile) {
    std::optional<Result<Bytes>> file;
    try {
        file.emplace(ReadFile(path));
    } catch (const std::bad_alloc&) {
        // The file that the user picked may be of any size, and is read whole.
        return {PictureError::NoMemory, {}};
    }
    if (!*file) {
        return {PictureError::Unreadable, {}};
    }
    if (renderMetafile && IsMetafileName(path)) {
        return DrawMetafile(**file, sizeLimit, renderMetafile);
    }
    return DecodePicture(**file, sizeLimit);
}

std::optional<Path> FindPictureFile(const Path& temporaryName) {
    if (!temporaryName.HasExtension(".TMP")) {
        return std::nullopt;
    }
    for (const Sjis& extension : std::initializer_list<Sjis>{".emf", ".PNG", ".GIF", ".JPG", ".JPEG", ".BMP"}) {
        if (Path candidate = temporaryName.WithExtension(extension); IsFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace kuralim::pictures
