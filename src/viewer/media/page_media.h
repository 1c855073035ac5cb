#pragma once

#include <QTimer>
#include <functional>

#include "devices/file_player.h"
#include "devices/sound_player.h"
#include "viewer/media/object_launcher.h"
#include "viewer/media/video_panels.h"

namespace kuralim::viewer {

/// Everything that sounds or plays for the page on screen, and the temporary files behind it.
class PageMedia {
public:
    /// `onMusicTurnsPage` runs when music that asks for the next page has ended.
    PageMedia(QWidget& view, const CKrbrowsDoc& document, std::function<void()> onMusicTurnsPage);
    ~PageMedia();

    CVideoPanelList& Videos() { return m_videos; }

    /// The music begins from the event loop, so that the page is seen first.
    LoadError StartMusic(const NoteMusic& music, int pageIndex, bool isLastPage);
    /// Stops all else, then plays or opens the file behind a mark. Its video gets a window of `zoom` times its size.
    void OpenObject(const NoteObject& object, int pageIndex, int objectNumber, double zoom);

    void StopAll();
    /// Stops all, and removes the videos and the temporary files.
    void Clear();

private:
    QWidget& m_view;
    CMediaTempFiles m_tempFiles;
    CObjectLauncher m_launcher;
    CVideoPanelList m_videos;
    desktop::CSoundSlots m_sounds;
    desktop::CDirectShowPlayer m_filePlayer;
    QTimer m_musicStart;
    Path m_musicFile;
    std::uint8_t m_musicByte = 0;
};

}  // namespace kuralim::viewer
