#include "editor/core/page_layers/picture_layer.h"

#include <QPainter>

#include "base/files.h"
#include "desktop/metafile.h"
#include "desktop/video_bar.h"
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

/// 0 x 0 for a picture that cannot be decoded: the viewer gives it no room either, and its header may claim any size.
QSize NaturalSize(const Path& file, std::optional<std::int64_t> sizeLimit) {
    if (pictures::IsMetafileName(file)) {
        const Bytes bytes = ReadFile(file).ValueOr({});
        return desktop::FitInto320x240(pictures::GetMetafileSize(bytes).value_or(QSize(0, 0)));
    }
    const pictures::LoadedPicture loaded = pictures::LoadPictureFile(file, sizeLimit);
    return loaded ? loaded.picture.screen : QSize(0, 0);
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
    const QSize fitted = desktop::FitInto320x240(loaded.picture.screen).expandedTo({1, 1});
    if (loaded.picture.format == PictureFormat::Gif || fitted == loaded.picture.screen) {
        return files.AddFile(CellKind::Picture, source);
    }
    return files.Add(CellKind::Picture, ".PNG",
                     [&](const Path& target) { return ImportPicture(loaded.picture, fitted, target); });
}

CPageObjectLayer::PictureItem& CPageObjectLayer::ItemOf(const Path& file) {
    const auto known = m_items.find(file);
    return known != m_items.end() ? known->second : m_items[file] = {NaturalSize(file, SizeLimit())};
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
    const QImage image = pictures::ToImage(loaded.picture);
    return image.scaled(image.size().boundedTo(size), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool CPageObjectLayer::DrawItem(QPainter& painter, const Path& file, const QRect& place) {
    PictureItem& item = ItemOf(file);
    // Rounding at a zoom makes a picture a pixel larger or smaller as it moves; that is not worth decoding it again.
    const QSize change = place.size() - item.shownAt;
    if (!item.shownAt.isValid() || std::abs(change.width()) > 1 || std::abs(change.height()) > 1) {
        item.shownAt = place.size();
        item.image = Decode(file, place.size().expandedTo({1, 1}));
    }
    page::DrawStretched(painter, item.image, place);
    return !item.image.isNull();
}

}  // namespace kuralim::editor
