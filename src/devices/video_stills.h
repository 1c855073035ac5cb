#pragma once

#include "devices/video_bar.h"
#include "page/renderer.h"

namespace kuralim::desktop {

/// Lays a bar out as a note's video asks, and gives its size in page units. A video without a stored size gets
/// `fallbackPicture` for its picture.
QSize LayOutAsStored(CVideoBarDlg& bar, const NoteObject& video, QSize fallbackPicture);

/// Draws each video of a page as its stopped bar with the first frame, for printing and copying.
class VideoStills : public page::VideoHost {
public:
    /// What a video without a stored size is shown at.
    enum class Unsized { OwnSize, Within320x240 };

    explicit VideoStills(Unsized unsized) : m_unsized(unsized) {}

    std::optional<QSize> Open(const NoteObject& video) override;
    void Place(QPainter& painter, const QRect& place, double scale) override;

private:
    Unsized m_unsized;
    CVideoBarDlg m_bar{nullptr, CVideoBarDlg::Host::Viewer};
};

}  // namespace kuralim::desktop
