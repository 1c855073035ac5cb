#include "pictures/gif_animation.h"

#include "base/files.h"
#include "pictures/drawing.h"

namespace kuralim::pictures {
namespace {

constexpr std::chrono::milliseconds kDelayUnit{10};

std::optional<Bytes> ReadGifFile(const Path& file) {
    auto bytes = ReadFile(file);
    if (!bytes || RecognisePicture(*bytes) != PictureFormat::Gif) {
        return std::nullopt;
    }
    return std::move(*bytes);
}

}  // namespace

bool IsAnimatedGifFile(const Path& file) {
    const auto bytes = ReadGifFile(file);
    return bytes && CheckGif(*bytes);
}

bool GifAnimation::BeginGifAnimation(const QImage& target, const Path& file, QPoint position) {
    Release();
    GifFrames frames(ReadGifFile(file).value_or(Bytes()));
    const GifFrame* first = frames.Frame(1);
    if (!first) {
        return false;
    }
    m_area = {position, frames.ScreenSize()};
    if (first->disposal == GifDisposal::RestoreBackground) {
        m_background = target.copy(m_area & target.rect());
    }
    m_frames = std::move(frames);
    return true;
}

bool GifAnimation::StepGifAnimation(QImage& target, TimePoint now) {
    if (!m_frames || now < m_due) {
        return false;
    }
    const GifFrame* frame = m_frames->Frame(m_nextImage);
    if (!frame) {
        m_nextImage = 1;
        frame = m_frames->Frame(m_nextImage);
    }
    if (!frame) {
        return false;
    }
    ++m_nextImage;
    m_due = now + frame->delay * kDelayUnit;
    if (frame->disposal != GifDisposal::Keep) {
        BlendImage(target, m_background, (m_area & target.rect()).topLeft());
    }
    DrawDib(target, frame->dib, frame->rect.translated(m_area.topLeft()), frame->key);
    return true;
}

void GifAnimation::Release() {
    *this = {};
}

}  // namespace kuralim::pictures
