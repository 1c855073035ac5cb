#pragma once

#include <QImage>
#include <QRegion>
#include <chrono>
#include <vector>

#include "pictures/gif.h"

namespace kuralim::page {

/// How often the owner of running animations steps them.
inline constexpr std::chrono::milliseconds kAnimationInterval(96);

/// The GIF pictures that move on one page. Each plays from memory, at its own delays and for ever.
class CGifAnimationList {
public:
    explicit CGifAnimationList(std::size_t capacity) : m_capacity(capacity) {}

    bool IsEmpty() const { return m_animations.empty(); }
    bool IsFull() const { return m_animations.size() >= m_capacity; }
    void Clear() { m_animations.clear(); }

    /// Adds a GIF whose logical screen fills `place`, in pixels of `target`, and remembers what lies there. It is due
    /// at once. False when the list is full or the first image cannot be decoded.
    bool StartAnimation(Bytes file, const QRect& place, const QImage& target);

    /// Draws the next image of each animation that is due at `now` (milliseconds), and gives the pixels that changed.
    QRegion AnimateAll(QImage& target, std::int64_t now);

private:
    struct CGifAnimation {
        pictures::GifFrames frames;
        QRect place;
        /// The part of `place` that lies on the page.
        QRect visible{};
        /// Null unless the first image asks for it to be restored.
        QImage background{};
        int nextFrame = 1;
        std::int64_t due = 0;
    };

    static bool DrawNextFrame(CGifAnimation& animation, QImage& target, std::int64_t now);

    std::size_t m_capacity;
    std::vector<CGifAnimation> m_animations;
};

}  // namespace kuralim::page
