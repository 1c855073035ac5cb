#include "viewer/media/video_panels.h"

#include "devices/video_stills.h"
#include "page/picture_painter.h"

namespace kuralim::viewer {
namespace {

/// No more than the editor puts on a page.
constexpr int kMostVideos = 220;

}  // namespace

void CVideoPanelList::BeginPage(int pageIndex, double zoom, QPoint origin) {
    RemoveAll();
    m_pageIndex = pageIndex;
    m_videoCount = 0;
    m_zoom = zoom;
    m_origin = origin;
    m_error = LoadError::None;
}

std::optional<QSize> CVideoPanelList::Open(const NoteObject& video) {
    if (m_error != LoadError::None || m_videoCount >= kMostVideos) {
        return std::nullopt;
    }
    const CMediaTempFiles::Extracted extracted = m_tempFiles.ExtractVideo(video, m_pageIndex, ++m_videoCount);
    m_error = extracted.error;
    auto panel = std::make_unique<desktop::CVideoBarDlg>(&m_view, desktop::CVideoBarDlg::Host::Viewer);
    if (m_error != LoadError::None || !panel->Open(extracted.path)) {
        return std::nullopt;
    }
    const QSize size = desktop::LayOutAsStored(*panel, video, panel->GetVideoSize());
    m_panels.push_back(std::move(panel));
    return size;
}

void CVideoPanelList::Place(QPainter&, const QRect& place, double) {
    desktop::CVideoBarDlg& panel = *m_panels.back();
    panel.Layout(place.size(), false, m_zoom);
    const QPoint corner = page::Scaled(place, m_zoom).topLeft();
    const QSize room = page::ScaledPage(m_zoom) - QSize(corner.x(), corner.y());
    if (!room.isEmpty()) {
        panel.setGeometry({m_origin + corner, panel.size().boundedTo(room)});
        panel.show();
    }
}

void CVideoPanelList::AutoStartAll() {
    for (const auto& panel : m_panels) {
        panel->AutoStart();
    }
}

void CVideoPanelList::StopAll() {
    for (const auto& panel : m_panels) {
        panel->Stop();
    }
}

}  // namespace kuralim::viewer
