#pragma once

#include <QWidget>

#include "editor/core/window/video_list.h"

namespace kuralim::editor {

/// Draws any page of a store at zoom 1, without disturbing the page being edited.
class PageThumbnails {
public:
    PageThumbnails(const Environment& environment, PageFiles store, const NoteFonts& fonts);

    /// A page without a readable text file shows no text.
    QImage Render(int page);

private:
    PageFiles m_store;
    /// Never shown; it owns the players whose pictures are drawn.
    QWidget m_playerParent;
    CVideoObjectList m_videos;
    PageObjects m_objects;
};

}  // namespace kuralim::editor
