#include "editor/core/page_layers/page_sounds.h"

namespace kuralim::editor {

using desktop::CSoundSlots;

PageSounds::PageSounds(std::function<void()> turnPage) {
    m_music.onNextPage = std::move(turnPage);
}

bool PageSounds::Play(CellKind kind, const Path& file, QWidget* owner, std::function<void()> onNotPlayed) {
    if (file.empty()) {
        return false;
    }
    if (kind == CellKind::Movie) {
        return m_movie.PlayFile(file, owner, true, std::move(onNotPlayed));
    }
    // The music has its own player here, so its slot serves as the fifth button.
    return m_buttons.Play(file) != CSoundSlots::kNotPlayed ||
           m_buttons.Play(file, CSoundSlots::kMusicSlot) != CSoundSlots::kNotPlayed;
}

void PageSounds::PlayMusic(const Path& file, std::uint8_t repeat) {
    if (!file.empty() && !m_music.IsPlaying()) {
        m_music.Play(file, repeat);
    }
}

void PageSounds::StopAll(bool withMusic) {
    m_buttons.StopAll();
    m_movie.Release();
    if (withMusic) {
        m_music.Stop();
    }
}

}  // namespace kuralim::editor
