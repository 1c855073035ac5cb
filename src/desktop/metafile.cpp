#include "desktop/metafile.h"

#include <QPainter>
#include <QSvgRenderer>

#include "base/file.h"
#include "base/files.h"
#include "base/own_files.h"
#include "base/places.h"
#include "base/process.h"
#include "pictures/drawing.h"

namespace kuralim::desktop {
namespace {

constexpr std::chrono::seconds kTimeLimit{10};
constexpr std::size_t kLargestSvg = 64 << 20;

/// A program of its own reads the metafile, so that a hostile one can only crash or hang that.
bool RunConverter(const Path& metafile, const Path& svg) {
    ProcessOptions options;
    options.output = "/dev/null";
    options.killOnDestruction = true;
    auto converter = Process::Start("emf2svg-conv", {"--input", metafile.Native(), "--output", svg.Native()}, options);
    return converter && converter->WaitFor(kTimeLimit) == 0;
}

Bytes ConvertToSvg(ByteView file) {
    const Result<OwnFile> metafile = OwnFile::Make(TempFolder(), "EMF", ".TMP");
    if (!metafile) {
        return {};
    }
    const Path svg = metafile->Where().WithExtension(".SVG");
    Bytes converted;
    // Written in place, so that the file keeps its lock.
    Result<File> written = File::Open(metafile->Where(), File::Mode::Update);
    if (written && written->Write(file) && RunConverter(metafile->Where(), svg)) {
        converted = ReadFile(svg, kLargestSvg).ValueOr({});
    }
    RemoveFile(svg).Ignore();
    return converted;
}

}  // namespace

std::optional<Metafile> Metafile::Open(ByteView file) {
    const auto size = pictures::GetMetafileSize(file);
    const Bytes svg = size ? ConvertToSvg(file) : Bytes();
    if (svg.empty()) {
        return std::nullopt;
    }
    Metafile metafile;
    metafile.m_size = *size;
    metafile.m_svg = QByteArray(AsChars(svg).data(), std::ssize(svg));
    return QSvgRenderer(metafile.m_svg).isValid() ? std::optional(metafile) : std::nullopt;
}

pictures::Dib Metafile::Render(QSize size) const {
    QImage image(pictures::ExceedsLimit(size, pictures::kMaxPictureBytes) ? QSize() : size,
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return {};
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(m_svg).render(&painter, image.rect());
    painter.end();
    return pictures::DibWithAlpha(image);
}

pictures::Dib RenderMetafile(ByteView file, QSize size) {
    const auto metafile = Metafile::Open(file);
    return metafile ? metafile->Render(size) : pictures::Dib();
}

}  // namespace kuralim::desktop
