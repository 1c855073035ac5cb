#include "paint/folder_picture.h"

#include "base/files.h"
#include "pictures/bmp.h"
#include "pictures/drawing.h"
#include "pictures/settings.h"

namespace kuralim::paint {

using namespace pictures;

Result<Path> SavePictureAs(const KeyedPicture& picture, const Path& folder, const Profile& settings,
                           const PaintOptions& options) {
    constexpr int kUnreduced = 24;
    int compression = GetColorCompression(settings, options.colorCompression);
    if (compression == kCompressToHighColor && !options.reducesToHighColor) {
        compression = kUnreduced;
    }
    const bool asPng = IsImageCompression(settings);
    const Dib dib = DibFromDC(picture.image);
    const auto contents = asPng ? EncodeReducedPng(dib, compression, picture.key) : EncodeBmp(dib);
    if (dib.IsEmpty() || !contents) {
        return Status::Error(ENOMEM);
    }
    auto file = MakeTemporaryFile(folder, "KNF", asPng ? ".PNG" : ".BMP");
    if (const Status written = file ? ReplaceFile(*file, *contents) : Status(); !written) {
        RemoveFile(*file).Ignore();
        return written;
    }
    return file;
}

}  // namespace kuralim::paint
