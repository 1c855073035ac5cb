#pragma once

#include <set>

#include "devices/video_bar.h"
#include "editor/core/page_layers/page_objects.h"

namespace kuralim::editor {

/// The players of the page's videos. They are windows only in read mode; otherwise their picture is painted.
class CVideoObjectList : public VideoPanels {
public:
    /// The players become children of `view`. Set it before the first page is loaded.
    void SetView(QWidget& view) { m_view = &view; }

    std::optional<QSize> SizeOf(const CellRecord& video, const Path& file) override;
    std::optional<QSize> StepSize(const Path& file, QSize current, QSize room, bool larger,
                                  const pictures::StampScales& scales) override;
    void DrawInto(QPainter& painter, const Path& file, const QRect& place, double scale) override;
    void RemoveAll() override;

    /// Shows the player at `place`, cut off at the page's edge. The first time, it starts if its options say so.
    void Show(const Path& file, const QRect& place, double zoom);
    void StopAll();
    /// Whether a video has turned out to be unplayable since this was last asked.
    bool TakeFailure() { return std::exchange(m_failed, false); }

private:
    QWidget* m_view = nullptr;
    /// Null for a file that cannot be played.
    std::map<Path, desktop::CVideoBarDlg*> m_bars;
    std::set<Path> m_reported;
    bool m_failed = false;
};

}  // namespace kuralim::editor
