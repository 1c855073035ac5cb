#pragma once

#include "server/core/command.h"
#include "server/core/server.h"

namespace kuralim::server {

/// Logging in, passwords and a teacher's class in charge.
void add_login_commands(CommandTable& table);
/// What anyone may ask about the school, its classes and its members.
void add_school_commands(CommandTable& table);
/// The state of the server, for the staff room.
void add_monitor_commands(CommandTable& table);
/// A user's own files and notes, and the settings file.
void add_file_commands(CommandTable& table);

/// Logs the same person in again after the roster was reloaded, if it still has them and they have not logged in
/// elsewhere meanwhile. Needs session_list_lock.
void resume_login(session& client, LoggedInUser login);

}  // namespace kuralim::server
