#include "page/animations.h"

#include <QPainter>

#include "page/picture_painter.h"
#include "pictures/drawing.h"

namespace kuralim::page {
namespace {

constexpr int kMillisecondsPerDelayUnit = 10;

bool RestoresBackground(const pictures::GifFrame& frame) {
    return frame.disposal == pictures::GifDisposal::RestoreBackground ||
           frame.disposal == pictures::GifDisposal::RestorePrevious;
}

QImage ImageOf(const pictures::GifFrame& frame) {
    using Mode = pictures::Transparency::Mode;
    return pictures::ToImage(frame.dib, {pictures::IsColor(frame.key) ? Mode::KeyColor : Mode::None, frame.key});
}

}  // namespace

bool CGifAnimationList::StartAnimation(Bytes file, const QRect& place, const QImage& target) {
    CGifAnimation animation{pictures::GifFrames(std::move(file)), place, place & target.rect()};
    const pictures::GifFrame* first = IsFull() ? nullptr : animation.frames.Frame(1);
    if (!first || animation.frames.ScreenSize().isEmpty()) {
        return false;
    }
    if (!animation.visible.isEmpty()) {
        if (RestoresBackground(*first)) {
            animation.background = target.copy(animation.visible);
        }
        m_animations.push_back(std::move(animation));
    }
    return true;
}

QRegion CGifAnimationList::AnimateAll(QImage& target, std::int64_t now) {
    QRegion changed;
    for (auto animation = m_animations.begin(); animation != m_animations.end();) {
        if (now < animation->due) {
            ++animation;
        } else if (DrawNextFrame(*animation, target, now)) {
            changed += animation->visible;
            ++animation;
        } else {
            animation = m_animations.erase(animation);
        }
    }
    return changed;
}

bool CGifAnimationList::DrawNextFrame(CGifAnimation& animation, QImage& target, std::int64_t now) {
    const pictures::GifFrame* frame = animation.frames.Frame(animation.nextFrame);
    if (!frame) {
        animation.nextFrame = 1;
        frame = animation.frames.Frame(animation.nextFrame);
    }
    if (!frame) {
        return false;
    }
    ++animation.nextFrame;
    animation.due = now + frame->delay * kMillisecondsPerDelayUnit;

    QPainter painter(&target);
    painter.setClipRect(animation.visible);
    if (RestoresBackground(*frame)) {
        painter.drawImage(animation.visible.topLeft(), animation.background);
    }
    DrawStretched(painter, ImageOf(*frame),
                  pictures::PlaceFrame(frame->rect, animation.frames.ScreenSize(), animation.place));
    return true;
}

}  // namespace kuralim::page
