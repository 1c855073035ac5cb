#include "viewer/media/page_media.h"

namespace kuralim::viewer {

PageMedia::PageMedia(QWidget& view, const CKrbrowsDoc& document, std::function<void()> onMusicTurnsPage)
    : m_view(view), m_launcher(view, document, m_tempFiles), m_videos(view, m_tempFiles) {
    m_sounds.onNextPage = std::move(onMusicTurnsPage);
    m_musicStart.setSingleShot(true);
    m_musicStart.callOnTimeout([this] {
        m_view.repaint();
        m_sounds.Play(m_musicFile, desktop::CSoundSlots::kMusicSlot, m_musicByte);
    });
}

PageMedia::~PageMedia() {
    Clear();
}

LoadError PageMedia::StartMusic(const NoteMusic& music, int pageIndex, bool isLastPage) {
    const CMediaTempFiles::Extracted extracted = m_tempFiles.ExtractSound(music, pageIndex);
    if (!extracted.path.empty()) {
        m_musicFile = extracted.path;
        m_musicByte = isLastPage ? music.repeat & NoteMusic::kCountMask : music.repeat;
        m_musicStart.start(0);
    }
    return extracted.error;
}

void PageMedia::OpenObject(const NoteObject& object, int pageIndex, int objectNumber, double zoom) {
    using Play = CObjectLauncher::Outcome::Play;
    StopAll();
    const CObjectLauncher::Outcome outcome = m_launcher.Open(object, pageIndex, objectNumber);
    if (outcome.play == Play::Sound) {
        m_sounds.Play(outcome.file);
    } else if (outcome.play == Play::Video) {
        m_filePlayer.SetScale(zoom);
        m_filePlayer.PlayFile(outcome.file, &m_view, true);
    }
}

void PageMedia::StopAll() {
    m_musicStart.stop();
    m_sounds.StopAll();
    m_filePlayer.Release();
    m_videos.StopAll();
}

void PageMedia::Clear() {
    StopAll();
    m_videos.RemoveAll();
    m_tempFiles.DeleteAll();
}

}  // namespace kuralim::viewer
