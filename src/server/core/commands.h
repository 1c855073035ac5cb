#pragma once

#include "server/core/command.h"

namespace kuralim::server {

/// Logging in, passwords and a teacher's class in charge.
void add_login_commands(CommandTable& table);
/// What anyone may ask about the school, its classes and its members.
void add_school_commands(CommandTable& table);
/// The state of the server, for the staff room.
void add_monitor_commands(CommandTable& table);
/// A user's own files and notes, and the settings file.
void add_file_commands(CommandTable& table);

}  // namespace kuralim::server
