#pragma once

#include "client/shell/state/client_state.h"

class QWidget;

namespace kuralim::client {

/// Offers each note that an editor left on this PC, oldest first, and stores it in its author's note folder, whoever
/// is logged in. A leftover is deleted only once it is stored.
void RescueLeftovers(QWidget* parent, ClientState& state);

}  // namespace kuralim::client
