#include "choosers/previews.h"

#include <QStringDecoder>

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

Result<Sjis> ReadTextFile(const Path& file, std::size_t maxBytes) {
    // Three bytes of UTF-8 give a character of two, or of one; one more shows whether the last character is whole.
    constexpr std::size_t kMostUtf8BytesPerByte = 3;
    const Result<Bytes> bytes = ReadFile(file, maxBytes * kMostUtf8BytesPerByte + 1);
    if (!bytes) {
        return bytes.Error();
    }
    // A decoder that is not told the end keeps a character cut off by the read for later, instead of failing on it.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(QByteArrayView(bytes->data(), std::ssize(*bytes)));
    return (utf8.hasError() ? Sjis::FromBytes(*bytes) : ToSjis(decoded)).Left(maxBytes);
}

QString ReadPreviewText(const Path& file, std::size_t maxBytes) {
    return ToQt(ReadTextFile(file, maxBytes).ValueOr({})).remove('\r');
}

}  // namespace kuralim::choosers
