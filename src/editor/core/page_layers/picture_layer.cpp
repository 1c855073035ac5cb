#include "editor/core/page_layers/picture_layer.h"

#include <QPainter>

#include "base/files.h"
#include "desktop/metafile.h"
#include "devices/video_bar.h"
#include "page/picture_painter.h"
#include "pictures/drawing.h"
#include "pictures/gif.h"
#include "pictures/png.h"
#include "pictures/transforms.h"

namespace kuralim::editor {
namespace {

using pictures::PictureFormat;

/// A metafile has no pixels of its own; none is drawn larger than this, whatever its cell says.
constexpr QSize kLargestMetafile(4096, 4096);

/// How a picture lies in the room it takes: a GIF's image where it lies on its logical screen. No room for one that
/// cannot be decoded: the viewer gives it none either, and its header may claim any size.
struct Shape {
    QSize natural{0, 0};
    QRect frame{};
};

Shape ShapeOf(const Path& file, std::optional<std::int64_t> sizeLimit) {
    if (pictures::IsMetafileName(file)) {
        const Bytes bytes = ReadFile(file).ValueOr({});
        const QSize size = desktop::FitInto320x240(pictures::GetMetafileSize(bytes).value_or(QSize(0, 0)));
        return {size, {{}, size}};
    }
    const pictures::LoadedPicture loaded = pictures::LoadPictureFile(file, sizeLimit);
    if (!loaded) {
        return {};
    }
    return {loaded.picture.screen, {loaded.picture.offset, loaded.picture.dib.Size()}};
}

/// A key colour or alpha would smear in a smooth reduction.
Status ImportPicture(const pictures::Picture& picture, QSize size, const Path& target) {
    const bool opaque = picture.transparency.mode == pictures::Transparency::Mode::None;
    const pictures::Dib reduced =
        opaque ? pictures::DibToBitmap(picture.dib, size) : pictures::StretchDibCopy(picture.dib, size);
    const std::optional<Bytes> png =
        pictures::EncodePng(reduced, pictures::PngWriteOptions::Preserving(reduced, picture.transparency));
    return png ? ReplaceFile(target, *png) : Status::Error(ENOMEM);
}

}  // namespace

ObjectFiles::Added AddPictureFile(ObjectFiles& files, const Path& source) {
    if (pictures::IsMetafileName(source)) {
        return files.AddFile(CellKind::Picture, source);
    }
    const pictures::LoadedPicture loaded = pictures::LoadPictureFile(source);
    if (!loaded) {
        return {ObjectFiles::Fault::CopyFailed};
    }
    // A still comes in as the chooser showed it, its image alone: on a page it would take the room of its logical
    // screen, however large.
    if (loaded.picture.format == PictureFormat::Gif && !loaded.picture.animated) {
        if (const std::optional<Bytes> still = pictures::CropStillGif(ReadFile(source).ValueOr({}))) {
            return files.Add(CellKind::Picture, source.Extension(),
                             [&](const Path& target) { return ReplaceFile(target, *still); });
        }
    }
    const QSize fitted = desktop::FitInto320x240(loaded.picture.screen).expandedTo({1, 1});
    if (loaded.picture.format == PictureFormat::Gif || fitted == loaded.picture.screen) {
        return files.AddFile(CellKind::Picture, source);
    }
    return files.Add(CellKind::Picture, ".PNG",
                     [&](const Path& target) { return ImportPicture(loaded.picture, fitted, target); });
}

CPageObjectLayer::PictureItem& CPageObjectLayer::ItemOf(const Path& file) {
    const auto known = m_items.find(file);
    if (known != m_items.end()) {
        return known->second;
    }
    const Shape shape = ShapeOf(file, SizeLimit());
    return m_items[file] = {shape.natural, shape.frame};
}

QSize CPageObjectLayer::GetItemSize(const CellRecord& cell, const Path& file) {
    const QSize natural = ItemOf(file).natural;
    const QSize stored(cell.width, cell.height);
    if (natural.isEmpty()) {
        return {0, 0};
    }
    return stored.isEmpty() ? natural.boundedTo({INT16_MAX, INT16_MAX}) : stored;
}

std::optional<QSize> CPageObjectLayer::StepItemSize(const Path& file, QSize current, QSize room, bool larger,
                                                    const pictures::StampScales& scales) {
    const QSize natural = ItemOf(file).natural;
    if (natural.isEmpty()) {
        return std::nullopt;
    }
    const int step = scales.FindStampScale(static_cast<double>(current.width()) / natural.width());
    const std::optional<QSize> size = scales.Scaled(natural, step + (larger ? 1 : -1));
    return size && larger && size->boundedTo(room) != *size ? std::nullopt : size;
}

QImage CPageObjectLayer::Decode(const Path& file, QSize size) const {
    if (pictures::IsMetafileName(file)) {
        const pictures::Dib drawn =
            desktop::RenderMetafile(ReadFile(file).ValueOr({}), size.boundedTo(kLargestMetafile));
        return drawn.IsEmpty() ? QImage() : pictures::ToImage(drawn, {pictures::Transparency::Mode::Alpha});
    }
    const pictures::LoadedPicture loaded = pictures::LoadPictureFile(file, SizeLimit());
    if (!loaded) {
        return {};
    }
    const QImage image = pictures::ToImage(loaded.picture.dib, loaded.picture.transparency);
    return image.scaled(image.size().boundedTo(size), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool CPageObjectLayer::DrawItem(QPainter& painter, const Path& file, const QRect& place) {
    PictureItem& item = ItemOf(file);
    const QSize shown = pictures::PlaceFrame(item.frame, item.natural, place).size();
    // Rounding at a zoom makes a picture a pixel larger or smaller as it moves; that is not worth decoding it again.
    const QSize change = shown - item.shownAt;
    if (!item.shownAt.isValid() || std::abs(change.width()) > 1 || std::abs(change.height()) > 1) {
        item.shownAt = shown;
        item.image = Decode(file, shown.expandedTo({1, 1}));
    }
    page::DrawPicturePart(painter, item.image, item.frame, item.natural, place);
    return !item.image.isNull();
}

}  // namespace kuralim::editor
