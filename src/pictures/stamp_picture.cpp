#include "pictures/stamp_picture.h"

#include "base/files.h"
#include "pictures/drawing.h"
#include "pictures/gif.h"

namespace kuralim::pictures {
namespace {

/// A stamp is a still's image alone, so a logical screen above the limit around a small image is no reason to refuse
/// it; the page, which gives the still its screen's room, does.
LoadedPicture LoadStamp(const Path& file, std::optional<std::int64_t> sizeLimit, const MetafileRenderer& render) {
    LoadedPicture loaded = LoadPictureFile(file, sizeLimit, render);
    if (loaded.error != PictureError::TooLarge) {
        return loaded;
    }
    const Bytes bytes = ReadFile(file).ValueOr({});
    GifReader reader(bytes);
    const std::optional<QRect> image = reader.Skip();
    if (!sizeLimit || !image || reader.Skip() || ExceedsLimit(image->size(), *sizeLimit)) {
        return loaded;
    }
    return DecodePicture(bytes);
}

}  // namespace

CStampPicture::CStampPicture(bool ddbLimit, std::function<void()> onTooLarge, MetafileRenderer renderMetafile)
    : m_ddbLimit(ddbLimit), m_onTooLarge(std::move(onTooLarge)), m_renderMetafile(std::move(renderMetafile)) {}

bool CStampPicture::Open(const Path& file) {
    LoadedPicture loaded =
        LoadStamp(file, m_ddbLimit ? std::optional(kEditingSizeLimit) : std::nullopt, m_renderMetafile);
    m_picture = std::move(loaded.picture);
    if (!m_picture.animated) {
        m_picture.screen = m_picture.dib.Size();
        m_picture.offset = {};
    }
    if (loaded.error == PictureError::TooLarge && m_onTooLarge) {
        m_onTooLarge();
    }
    return loaded.error == PictureError::None;
}

QSize CStampPicture::Draw(QImage& target, const QRect& place, const StampOptions& options) {
    m_keyColor = kNoColor;
    m_composed = m_picture.transparency.NeedsComposition();
    if (m_picture.dib.IsEmpty()) {
        return {0, 0};
    }
    return m_composed ? DrawComposed(target, place, options) : DrawKeyed(target, place, options);
}

QSize CStampPicture::Load(QImage& target, const Path& file, const QRect& place, const StampOptions& options) {
    Open(file);
    return Draw(target, place, options);
}

QSize CStampPicture::DrawKeyed(QImage& target, const QRect& place, const StampOptions& options) {
    const QRect area(place.topLeft(), place.isEmpty() ? Size() : place.size());
    m_keyColor = m_picture.transparency.key;
    // Whatever stays uncovered, also around an animation's first image, shows this fill.
    if (options.background != StampBackground::Target) {
        const bool showKey = options.background == StampBackground::KeepKey && IsColor(m_keyColor);
        FillRectColor(target, area, showKey ? m_keyColor : options.backColor);
    }
    DrawPicture(target, m_picture, area);
    return area.size();
}

QSize CStampPicture::DrawComposed(QImage& target, const QRect& place, const StampOptions& options) {
    Dib dib = TransformDib(m_picture.dib, options.turn);
    const QRect area(place.topLeft(), place.isEmpty() ? dib.Size() : place.size());
    if (area.size() != dib.Size()) {
        dib = StretchDibCopy(dib, area.size());
    }
    if (options.background != StampBackground::Target) {
        FillRectColor(target, area, options.backColor);
    }
    BlendImage(target, ToImage(dib, m_picture.transparency), area.topLeft());
    return area.size();
}

}  // namespace kuralim::pictures
