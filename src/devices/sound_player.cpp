#include "devices/sound_player.h"

namespace kuralim::desktop {
namespace {

bool IsSlot(int slot) {
    return slot >= 0 && slot <= CSoundSlots::kMusicSlot;
}

}  // namespace

CSoundPlayer::CSoundPlayer() {
    m_player.onEnd = [this](bool completed) { Ended(completed); };
}

bool CSoundPlayer::Play(const Path& path, std::uint8_t musicByte) {
    m_playsLeft = musicByte & kPlayCountMask;
    m_turnPage = (musicByte & kTurnPageAfterMusic) != 0;
    if (!m_player.Open(path) || !m_player.Play()) {
        Stop();
    }
    return IsPlaying();
}

void CSoundPlayer::Ended(bool completed) {
    const bool again = completed && m_playsLeft > 1;
    if (again && m_player.Seek({})) {
        if (m_playsLeft != kPlayEndlessly) {
            --m_playsLeft;
        }
        return;
    }
    Stop();
    const auto nextPage = completed && !again && m_turnPage ? onNextPage : nullptr;
    const auto ended = onEnded;
    if (nextPage) {
        nextPage();
    }
    if (ended) {
        ended();
    }
}

CSoundSlots::CSoundSlots() {
    for (CSoundPlayer& player : m_slots) {
        player.onNextPage = [this] {
            if (onNextPage) {
                onNextPage();
            }
        };
    }
}

int CSoundSlots::Play(const Path& path, int slot, std::uint8_t musicByte) {
    for (int candidate = 0; slot == kAnySlot && candidate < kMusicSlot; ++candidate) {
        if (!IsPlaying(candidate)) {
            slot = candidate;
        }
    }
    return IsSlot(slot) && !IsPlaying(slot) && m_slots[slot].Play(path, musicByte) ? slot : kNotPlayed;
}

void CSoundSlots::StopAll() {
    for (CSoundPlayer& player : m_slots) {
        player.Stop();
    }
}

bool CSoundSlots::IsPlaying(int slot) const {
    return IsSlot(slot) && m_slots[slot].IsPlaying();
}

}  // namespace kuralim::desktop
