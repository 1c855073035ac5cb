#include "devices/video_stills.h"

#include <QPainter>

#include "base/files.h"
#include "base/own_files.h"
#include "base/places.h"

namespace kuralim::desktop {

QSize LayOutAsStored(CVideoBarDlg& bar, const NoteObject& video, QSize fallbackPicture) {
    const QSize stored(video.width, video.height);
    bar.SetOptions(video.options);
    bar.Layout(stored.isEmpty() ? fallbackPicture : stored, stored.isEmpty(), 1.0);
    return bar.BaseSize();
}

std::optional<QSize> VideoStills::Open(const NoteObject& video) {
    const Result<OwnFile> path = OwnFile::Make(TempFolder(), "VST", Sjis(".") + video.Extension());
    if (!path) {
        return std::nullopt;
    }
    Result<File> file = File::Open(path->Where(), File::Mode::Update);
    if (!file || !video.file.WriteTo(*file) || !m_bar.Open(path->Where())) {
        return std::nullopt;
    }
    return LayOutAsStored(m_bar, video, m_unsized == Unsized::OwnSize ? m_bar.GetVideoSize() : m_bar.NaturalSize());
}

void VideoStills::Place(QPainter& painter, const QRect& place, double scale) {
    painter.save();
    painter.scale(scale, scale);
    m_bar.DrawInto(painter, place.topLeft());
    painter.restore();
}

}  // namespace kuralim::desktop
