#pragma once

#include <QImage>
#include <chrono>
#include <functional>
#include <memory>

#include "base/path.h"

namespace kuralim::desktop {

/// Plays one WAV, MIDI, AVI, MPEG or ASF file, with or without a sound device. For the window thread only.
class MediaPlayer {
public:
    using Time = std::chrono::nanoseconds;

    MediaPlayer();
    ~MediaPlayer();

    /// Loads the file and waits, paused at its start, until its first frame or sound is ready. Goes by the content, and
    /// refuses everything else, playlists above all.
    [[nodiscard]] bool Open(const Path& path);
    /// No notice arrives afterwards.
    void Close();
    bool IsOpen() const { return m_pipeline != nullptr; }

    bool Play();
    void Pause();
    /// Does not wait: the frame at `position` arrives through `onFrame`.
    bool Seek(Time position);
    /// Zero when unknown.
    Time Position() const;
    Time Duration() const;
    /// The latest frame; null for a sound.
    QImage Frame() const;

    // Both come from the event loop, and may close or destroy the player.
    std::function<void()> onFrame;
    /// `completed` is false when an error ended the playback.
    std::function<void(bool completed)> onEnd;

private:
    class Pipeline;
    std::unique_ptr<Pipeline> m_pipeline;
};

/// The frame of a video at `position`, or its first one when there is none at that time; null when the file has no
/// picture. Needs no event loop and no sound device.
QImage ReadVideoStill(const Path& path, MediaPlayer::Time position = {});

}  // namespace kuralim::desktop
