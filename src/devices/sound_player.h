#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "devices/media_player.h"

namespace kuralim::desktop {

// The music byte of a page: how often its music plays, and whether the page turns afterwards.
inline constexpr std::uint8_t kPlayCountMask = 0x7F;
inline constexpr std::uint8_t kPlayOnce = 1;
inline constexpr std::uint8_t kPlayEndlessly = 127;
inline constexpr std::uint8_t kTurnPageAfterMusic = 0x80;

/// Plays one sound without a window, as often as a music byte says.
class CSoundPlayer {
public:
    CSoundPlayer();

    /// A count of 0 plays once.
    bool Play(const Path& path, std::uint8_t musicByte = kPlayOnce);
    /// Gives no notice.
    void Stop() { m_player.Close(); }
    bool IsPlaying() const { return m_player.IsOpen(); }

    // When the sound has ended by itself: first the one, if the music byte asks for it, then the other. The player is
    // idle by then, and either may start it again or destroy it.
    std::function<void()> onNextPage;
    std::function<void()> onEnded;

private:
    void Ended(bool completed);

    MediaPlayer m_player;
    int m_playsLeft = 0;
    bool m_turnPage = false;
};

/// The sounds of a page: four slots for sound buttons and one for the background music. A slot frees itself.
class CSoundSlots {
public:
    static constexpr int kAnySlot = -1;
    static constexpr int kMusicSlot = 4;
    static constexpr int kNotPlayed = -1;

    CSoundSlots();

    /// The slot used; `kNotPlayed` when it is busy, none is free or the file cannot be played.
    int Play(const Path& path, int slot = kAnySlot, std::uint8_t musicByte = kPlayOnce);
    void StopAll();
    bool IsPlaying(int slot) const;

    std::function<void()> onNextPage;

private:
    std::array<CSoundPlayer, kMusicSlot + 1> m_slots;
};

}  // namespace kuralim::desktop
