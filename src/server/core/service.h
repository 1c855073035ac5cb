#pragma once

#include <optional>

#include "server/core/command.h"
#include "server/core/log.h"

namespace kuralim::server {

/// A family of commands with the data it keeps: mail, boards, databases, address books.
class Service {
public:
    Service() = default;
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    virtual ~Service() = default;

    virtual void add_commands(CommandTable& table) = 0;

    /// Called after the roster was loaded: at start-up and by a reset. Nobody is logged in.
    virtual std::optional<Fatal> load() { return std::nullopt; }
    /// Called before a reset changes the files, and at the stop. Nobody is logged in. May come without a load.
    virtual void unload() {}

    /// Called on the session's thread at every login, before its reply.
    virtual void user_arrives(session& /*client*/) {}
    /// Called on the session's thread at a logout, a lost connection, the stop, a change of user and a reset by a
    /// logged-in caller. The session's states are dropped afterwards.
    virtual void user_leaves(session& /*client*/) {}
};

}  // namespace kuralim::server
