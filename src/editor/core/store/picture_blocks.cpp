#include "editor/core/store/picture_blocks.h"

#include "base/files.h"
#include "desktop/metafile.h"
#include "devices/video_bar.h"
#include "pictures/bmp.h"
#include "pictures/picture.h"
#include "pictures/png.h"
#include "pictures/transforms.h"

namespace kuralim::editor {
namespace {

/// `original` when there is no picture, or it cannot be encoded.
NotePayload AsPng(const pictures::Dib& dib, const PictureCompression& compression, NotePayload original) {
    std::optional<Bytes> png =
        dib.IsEmpty() ? std::nullopt
                      : pictures::EncodeReducedPng(dib, compression.colours, pictures::kNoColor, compression.palette);
    return png ? NotePayload::FromBytes(std::move(*png)) : std::move(original);
}

pictures::Dib MetafileOnWhite(ByteView file, QSize displaySize) {
    const QSize natural = desktop::FitInto320x240(pictures::GetMetafileSize(file).value_or(QSize(0, 0)));
    const pictures::Dib drawn = desktop::RenderMetafile(file, displaySize.isEmpty() ? natural : displaySize);
    return drawn.IsEmpty() ? drawn
                           : pictures::To24BitDib(drawn, {pictures::Transparency::Mode::Alpha}, pictures::kWhite);
}

bool HasDrawing(const pictures::LoadedPicture& loaded, NoteColour paper) {
    return loaded && pictures::IsSingleColorDib(loaded.picture.dib, paper.Bgr());  // True when a pixel differs.
}

}  // namespace

Result<NotePayload> WritePictureBlock(const Path& file, QSize displaySize, const PictureCompression& compression) {
    Result<NotePayload> original = NotePayload::FromFile(file);
    const bool isMetafile = pictures::IsMetafileName(file);
    if (!original || !(isMetafile || (compression.toPng && AsChars(original->Head(2)) == "BM"))) {
        return original;
    }
    const Result<Bytes> bytes = original->Read();
    if (!bytes) {
        return bytes.Error();
    }
    return AsPng(isMetafile ? MetafileOnWhite(*bytes, displaySize) : pictures::LoadBmp(*bytes), compression, *original);
}

Result<NotePayload> SavePageImage(const Path& file, NoteColour paper, const PictureCompression& compression) {
    Result<Bytes> bytes = ReadFile(file);
    if (!bytes) {
        return bytes.Error();
    }
    const pictures::LoadedPicture loaded = pictures::DecodePicture(*bytes);
    if (loaded.error == pictures::PictureError::NoMemory) {
        return Status::Error(ENOMEM);
    }
    if (!HasDrawing(loaded, paper)) {
        return NotePayload();
    }
    NotePayload original = NotePayload::FromBytes(std::move(*bytes));
    const bool convert = compression.toPng && loaded.picture.format == pictures::PictureFormat::Bmp;
    return convert ? AsPng(loaded.picture.dib, compression, std::move(original)) : original;
}

}  // namespace kuralim::editor
