#include "choosers/previews.h"

#include "base/files.h"
#include "desktop/metafile.h"
#include "pictures/drawing.h"
#include "pictures/qt_text.h"

namespace kuralim::choosers {
namespace {

/// Enough for any camera, and short of what a hostile header could ask for.
constexpr std::int64_t kPreviewSizeLimit = 256'000'000;

}  // namespace

QImage ReadPreviewPicture(const Path& file) {
    const pictures::LoadedPicture loaded = pictures::LoadPictureFile(file, kPreviewSizeLimit, desktop::RenderMetafile);
    return loaded ? pictures::ToBackgroundTile(loaded.picture) : QImage();
}

QImage ReducedToFit(const QImage& picture, QSize area) {
    if (picture.isNull() || picture.size().boundedTo(area) == picture.size()) {
        return picture;
    }
    const QSize size = picture.size().scaled(area, Qt::KeepAspectRatio).expandedTo({1, 1});
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString ReadPreviewText(const Path& file, std::size_t maxBytes) {
    // One byte more shows whether the last character is whole.
    const Sjis text = Sjis::FromField(ReadFile(file, maxBytes + 1).ValueOr({}));
    return ToQt(text.Left(maxBytes)).remove('\r');
}

}  // namespace kuralim::choosers
