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
    void user_leaves(session& client) override;

    db_registry& registry() { return m_registry; }

private:
    Server& m_server;
    db_registry m_registry;
    DisplaySwitches m_show;  ///< Guarded by the registry's db_lock.
};

}  // namespace kuralim::server
