#include "editor/core/drawing/drawing_file.h"

#include "base/files.h"
#include "formats/desk_settings.h"
#include "pictures/bmp.h"
#include "pictures/color_reduction.h"
#include "pictures/drawing.h"
#include "pictures/png.h"

namespace kuralim::editor {
namespace {

using namespace pictures;

std::vector<Pixel> GetPicturePalette(const Path& file) {
    std::vector<Pixel> palette = file.empty() ? std::vector<Pixel>() : LoadPictureFile(file).picture.dib.Palette();
    for (Pixel& entry : palette) {
        entry |= kOpaque;
    }
    return palette;
}

Dib MakeSaveDib(const QImage& drawing, const DeskSettings::Editer& settings, std::span<const Color> palette,
                const Path& replaced) {
    Dib dib = DibFromDC(drawing);
    if (std::vector<Pixel> table = GetPicturePalette(replaced); !table.empty()) {
        return MapToPalette(dib, std::move(table));
    }
    if (settings.bakGrEditer) {
        return MapToPalette(dib, MakeDefaultPalette());
    }
    return settings.usualimageQuant ? CColorQuantizer().Quantize(dib, nullptr, palette) : dib;
}

Result<Bytes> EncodeForNote(const Dib& dib, const DeskSettings::Editer& settings, std::span<const Color> palette) {
    const int compression = settings.colorCompression.value_or(kCompressToHighColor);
    if (auto png = EncodeReducedPng(dib, compression, kNoColor, palette)) {
        return std::move(*png);
    }
    return Status::Error(ENOMEM);
}

}  // namespace

void LoadDrawing(QImage& drawing, const Path& file, Color paper) {
    drawing.fill(ToPixel(paper));
    if (!file.empty()) {
        TilePicture(drawing, LoadPictureFile(file).picture, drawing.rect());
    }
}

Status SaveDrawing(const QImage& drawing, const Path& file, const DeskSettings::Editer& settings,
                   std::span<const Color> palette, const Path& replaced) {
    if (!file.HasExtension(".BMP") && !file.HasExtension(".PNG")) {
        return Status::Error(EINVAL);
    }
    const Dib dib = MakeSaveDib(drawing, settings, palette, replaced);
    if (dib.IsEmpty()) {
        return Status::Error(ENOMEM);
    }
    const Result<Bytes> contents = file.HasExtension(".PNG") ? EncodeForNote(dib, settings, palette) : EncodeBmp(dib);
    return contents ? ReplaceFile(file, *contents) : contents.Error();
}

}  // namespace kuralim::editor
