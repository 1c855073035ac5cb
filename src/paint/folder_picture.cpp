#include "paint/folder_picture.h"

#include "base/files.h"
#include "formats/desk_settings.h"
#include "pictures/bmp.h"
#include "pictures/drawing.h"

namespace kuralim::paint {

using namespace pictures;

Result<Path> SavePictureAs(const KeyedPicture& picture, const Path& folder, const DeskSettings& settings,
                           const PaintOptions& options) {
    constexpr int kUnreduced = 24;
    const DeskSettings::Editer& desk = settings.editer;
    int compression = desk.colorCompression.value_or(options.colorCompression);
    if (compression == kCompressToHighColor && !options.reducesToHighColor) {
        compression = kUnreduced;
    }
    const bool asPng = desk.imageCompression;
    const Dib dib = DibFromDC(picture.image);
    const auto contents = asPng ? EncodeReducedPng(dib, compression, picture.key, picture.palette) : EncodeBmp(dib);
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
