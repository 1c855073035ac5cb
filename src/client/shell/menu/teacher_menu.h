#pragma once

#include "client/shell/state/client_state.h"

class QMenuBar;

namespace kuralim::client {

/// Adds "先生メニュー" with the tools that are installed. Without any, adds nothing.
void AddTeacherMenu(QMenuBar& bar, ClientState& state);

/// Whether the window of a teacher's tool is open. If so, it is brought to the front.
bool IsToolRunning();

}  // namespace kuralim::client
