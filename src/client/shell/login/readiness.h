#pragma once

#include "client/shell/state/client_state.h"

class QWidget;

// What must be in order before a session can begin. Each check tells the teacher what is wrong and then gives false.
namespace kuralim::client {

bool CheckTempFolder(QWidget* parent);

/// Before a login without a number: the note disk's drive must be set, if note disks are in use.
bool CheckNoteDiskSetting(QWidget* parent, const DeskSettings& settings);

/// Connects, and checks the shared folders and the server's version.
bool ConnectToServer(QWidget* parent, ClientState& state);

/// Makes the user's folder and note folder on the share when they are missing.
bool MakeUserFolders(QWidget* parent, const ClientState& state);

}  // namespace kuralim::client
