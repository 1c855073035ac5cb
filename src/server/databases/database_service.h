#pragma once

#include "server/core/service.h"
#include "server/databases/database_call.h"

namespace kuralim::server {

/// The information databases: their entries, lists, bookmarks and maps.
class DatabaseService : public Service {
public:
    explicit DatabaseService(Server& server) : m_server(server), m_registry(server) {}

    void add_commands(CommandTable& table) override;
    std::optional<Fatal> load() override;
    void unload() override;
    /// noexcept, as the commands are: the last session to close a database flushes and writes it, and a throw midway
    /// would leave it counted open, or half written, for every later session.
    void user_leaves(session& client) noexcept override;

    db_registry& registry() { return m_registry; }

private:
    Server& m_server;
    db_registry m_registry;
    DisplaySwitches m_show;  ///< Guarded by the registry's db_lock.
};

}  // namespace kuralim::server
