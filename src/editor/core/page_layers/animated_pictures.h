#pragma once

#include <QImage>
#include <QRegion>
#include <QTimer>
#include <functional>
#include <optional>

#include "base/path.h"
#include "page/animations.h"

namespace kuralim::editor {

/// Plays the GIF pictures of the page, in read mode, into the image that the view shows.
class CPagePicture {
public:
    /// `changed` is told which pixels of `target` a step has drawn.
    CPagePicture(QImage& target, std::function<void(const QRegion&)> changed);

    /// False for a file that is no animation, and from the 21st on: the caller draws those still.
    bool LoadFile(const Path& file, const QRect& place);
    /// The pictures get a frame in this colour.
    void SetFrameColor(std::optional<QColor> colour) { m_frameColour = colour; }
    /// Draws the images that are due.
    void Draw();
    void ClearItems();

private:
    QImage& m_target;
    std::function<void(const QRegion&)> m_changed;
    page::CGifAnimationList m_animations;
    std::vector<QRect> m_places;
    std::optional<QColor> m_frameColour;
    QTimer m_timer;
};

}  // namespace kuralim::editor
