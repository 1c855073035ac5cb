#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "devices/media_player.h"

namespace kuralim::desktop {

/// Plays a sound or video file once. A video gets a window of its own, on top and centred over its owner. Whatever its
/// name says, it plays through `MediaPlayer`, that is GStreamer.
class CDirectShowPlayer {
public:
    CDirectShowPlayer();
    ~CDirectShowPlayer();

    /// With `shellFallback`, a file that cannot be played goes to the opener; that counts as success, but the player
    /// stays idle and gives no notice. When the opener fails after it started, `onNotOpened` runs, unless `owner` is
    /// gone by then.
    bool PlayFile(const Path& path, QWidget* owner, bool shellFallback, std::function<void()> onNotOpened = {});
    /// Stops, and closes the video window. Gives no notice.
    void Release();
    bool IsPlaying() const { return m_player.IsOpen(); }
    /// The size of the next video, against its own.
    void SetScale(double scale) { m_scale = scale; }

    /// The file has ended, failed, or its window was closed. The player is idle by then.
    std::function<void()> onEnded;

private:
    void ShowWindow(const Path& path, QWidget& owner);
    void Ended();

    MediaPlayer m_player;
    QPointer<QWidget> m_window;
    double m_scale = 1.0;
};

}  // namespace kuralim::desktop
