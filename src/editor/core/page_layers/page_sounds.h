#pragma once

#include <functional>

#include "devices/file_player.h"
#include "devices/sound_player.h"
#include "formats/note/page_text.h"

namespace kuralim::editor {

/// Plays the sound and movie buttons of the page, and its background music.
class PageSounds {
public:
    /// `turnPage` runs when music that asks for it has ended.
    explicit PageSounds(std::function<void()> turnPage);

    /// A sound, MIDI or movie file; a movie gets a window over `owner`. False when it cannot be played. A movie that
    /// only the desktop's program could take may still fail later: then `onNotPlayed` runs.
    bool Play(CellKind kind, const Path& file, QWidget* owner, std::function<void()> onNotPlayed = {});
    /// Nothing happens while music plays, or when it cannot be played.
    void PlayMusic(const Path& file, std::uint8_t repeat);
    void StopAll(bool withMusic);

private:
    desktop::CSoundSlots m_buttons;
    desktop::CSoundPlayer m_music;
    desktop::CDirectShowPlayer m_movie;
};

}  // namespace kuralim::editor
