#pragma once

#include <QImage>
#include <chrono>
#include <optional>

#include "base/path.h"
#include "pictures/gif.h"

namespace kuralim::pictures {

/// Whether the file is a GIF of two or more images.
bool IsAnimatedGifFile(const Path& file);

/// Plays a GIF file in a preview, at its own delays and for ever, whatever loop count it gives.
class GifAnimation {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    /// Prepares to play `file` with its top-left corner at `position` of `target`. False when it has no first image.
    bool BeginGifAnimation(const QImage& target, const Path& file, QPoint position);

    /// Draws the next image if it is due. Call it from a timer; true when `target` changed.
    bool StepGifAnimation(QImage& target, TimePoint now = std::chrono::steady_clock::now());

    /// The logical screen in the target.
    QRect Area() const { return m_area; }

    void Release();

private:
    std::optional<GifFrames> m_frames;
    QRect m_area;
    /// What lay under the animation, if its first image asks for that to be restored.
    QImage m_background;
    int m_nextImage = 1;
    TimePoint m_due;
};

}  // namespace kuralim::pictures
