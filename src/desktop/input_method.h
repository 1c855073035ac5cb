#pragma once

namespace kuralim::desktop {

/// Whether Japanese input is switched on, as this program last set it. Off at first.
bool IsImeOpen();

/// Remembers the state and passes it to fcitx5, when that runs, without waiting for it.
void SetImeOpen(bool open);

/// Opens or closes the input method for as long as it lives, and then restores it.
class ImeState {
public:
    explicit ImeState(bool open) { SetImeOpen(open); }
    ~ImeState() { SetImeOpen(m_before); }
    ImeState(const ImeState&) = delete;
    ImeState& operator=(const ImeState&) = delete;

private:
    bool m_before = IsImeOpen();
};

}  // namespace kuralim::desktop
