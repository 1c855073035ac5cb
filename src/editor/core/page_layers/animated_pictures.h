#pragma once

#include <QImage>
#include <QRegion>
#include <QTimer>
#include <functional>
#include <optional>

#include "base/path.h"
#include "editor/core/page_layers/page_painter.h"
#include "page/animations.h"

namespace kuralim::editor {

/// Plays the GIF pictures of the page, in read mode, into the image that the view shows.
class CPagePicture {
public:
    /// `changed` is told which pixels of `target` a step has drawn.
    CPagePicture(QImage& target, std::function<void(const QRegion&)> changed);

    /// Places and frames the pictures as the page painter does with these options.
    void SetOptions(const PaintOptions& options);
    /// `place` is in page pixels. False for a file that is no animation, and from the 21st on: the caller draws those
    /// still.
    bool LoadFile(const Path& file, const QRect& place, bool isLink);
    /// Draws the images that are due.
    void Draw();
    void ClearItems();

private:
    QImage& m_target;
    std::function<void(const QRegion&)> m_changed;
    page::CGifAnimationList m_animations;
    struct Placed {
        QRect place;
        bool isLink = false;
    };
    std::vector<Placed> m_places;
    PaintOptions m_options;
    QTimer m_timer;
};

}  // namespace kuralim::editor
