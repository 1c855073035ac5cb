#pragma once

namespace kuralim::desktop {

/// Whether Japanese input is switched on, as this program last set it. Off at first.
bool IsImeOpen();

/// Remembers the state and passes it to fcitx5, when that runs, without waiting for it.
void SetImeOpen(bool open);

}  // namespace kuralim::desktop
