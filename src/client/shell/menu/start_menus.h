#pragma once

#include <functional>

#include "client/shell/state/client_state.h"

class QMenuBar;

namespace kuralim::client {

/// Adds the menus of the start screen that the settings allow. A size chosen there applies from the next login on.
void AddStartMenus(QMenuBar& bar, ClientState& state, std::function<void()> start);

}  // namespace kuralim::client
