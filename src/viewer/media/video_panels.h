#pragma once

#include <memory>
#include <vector>

#include "devices/video_bar.h"
#include "page/renderer.h"
#include "viewer/media/temp_files.h"

namespace kuralim::viewer {

/// The live videos of the page on screen, as children of the view.
class CVideoPanelList : public page::VideoHost {
public:
    CVideoPanelList(QWidget& view, CMediaTempFiles& tempFiles) : m_view(view), m_tempFiles(tempFiles) {}

    /// Removes all panels, to take those of a page that the view shows at `zoom` with its corner at `origin`.
    void BeginPage(int pageIndex, double zoom, QPoint origin);
    std::optional<QSize> Open(const NoteObject& video) override;
    void Place(QPainter& painter, const QRect& place, double scale) override;
    /// The first failure to copy one of the page's videos out of the note.
    LoadError Error() const { return m_error; }

    void AutoStartAll();
    void StopAll();
    void RemoveAll() { m_panels.clear(); }

private:
    QWidget& m_view;
    CMediaTempFiles& m_tempFiles;
    std::vector<std::unique_ptr<desktop::CVideoBarDlg>> m_panels;
    int m_pageIndex = 0;
    int m_videoCount = 0;
    double m_zoom = 1.0;
    QPoint m_origin;
    LoadError m_error = LoadError::None;
};

}  // namespace kuralim::viewer
