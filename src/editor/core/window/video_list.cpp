#include "editor/core/window/video_list.h"

#include "editor/core/page_layers/page_painter.h"
#include "page/scaling.h"

namespace kuralim::editor {

std::optional<QSize> CVideoObjectList::SizeOf(const CellRecord& video, const Path& file) {
    const auto [entry, isNew] = m_bars.try_emplace(file, nullptr);
    if (isNew) {
        auto bar = std::make_unique<desktop::CVideoBarDlg>(m_view);
        bar->SetOptions(video.style);
        if (bar->Open(file)) {
            entry->second = bar.release();
        } else {
            m_failed |= m_reported.insert(file).second;
        }
    }
    desktop::CVideoBarDlg* bar = entry->second;
    if (!bar) {
        return std::nullopt;
    }
    if (const QSize stored(video.width, video.height); !stored.isEmpty()) {
        return stored;
    }
    if (bar->isHidden()) {
        bar->Layout(bar->NaturalSize(), true, 1.0);
    }
    return bar->BaseSize();
}

std::optional<QSize> CVideoObjectList::StepSize(const Path& file, QSize current, QSize room, bool larger,
                                                const pictures::StampScales& scales) {
    desktop::CVideoBarDlg* bar = m_bars[file];
    if (!bar) {
        return std::nullopt;
    }
    bar->Layout(current, false, 1.0);
    return bar->ZoomStep(scales, room, larger);
}

void CVideoObjectList::DrawInto(QPainter& painter, const Path& file, const QRect& place, double scale) {
    if (desktop::CVideoBarDlg* bar = m_bars[file]) {
        bar->Layout(place.size(), false, scale);
        bar->DrawInto(painter, page::Scaled(place.topLeft(), scale));
    }
}

void CVideoObjectList::Show(const Path& file, const QRect& place, double zoom) {
    desktop::CVideoBarDlg* bar = m_bars[file];
    if (!bar) {
        return;
    }
    bar->Layout(place.size(), false, zoom);
    const QPoint corner = page::Scaled(place.topLeft(), zoom);
    const QSize room = page::ScaledPage(zoom) - QSize(corner.x(), corner.y());
    bar->setGeometry({corner, bar->size().boundedTo(room)});
    if (bar->isHidden()) {
        bar->show();
        bar->AutoStart();
    }
}

void CVideoObjectList::StopAll() {
    for (const auto& [file, bar] : m_bars) {
        if (bar) {
            bar->Stop();
        }
    }
}

void CVideoObjectList::RemoveAll() {
    for (const auto& [file, bar] : m_bars) {
        delete bar;
    }
    m_bars.clear();
}

}  // namespace kuralim::editor
