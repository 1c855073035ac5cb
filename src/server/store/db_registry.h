#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "server/store/db2.h"

namespace kuralim::server {

/// The databases of DATABASE.INI by group number.
///
/// A database leaves the registry only while nobody is logged in, so a session may keep a pointer to it.
class db_registry {
public:
    using Databases = std::map<int, std::unique_ptr<db2>>;

    explicit db_registry(Server& server) : m_server(server) {}

    /// Guards the registry and every database in it; all calls below need it.
    std::mutex db_lock;

    /// Loads every group, repairs those that were not closed, and leaves their stores closed.
    std::optional<Fatal> db_groups_load();
    /// Saves and drops every database. None can be made until the next load: the files may be changing meanwhile,
    /// and the load drops whatever the registry holds.
    void db_free_caches() {
        m_databases.clear();
        m_released = true;
    }

    const Databases& databases() const { return m_databases; }
    /// Null when there is none.
    db2* find(int group) const;
    /// Makes a database from the tags of `request`, under the first number that was never used. Null on failure, and
    /// while the databases are let go.
    db2* create(const TaggedRecord& request, uint32_t ownerId);
    /// Drops a database and its section, but not its folders.
    bool remove(int group);

private:
    db2* enter(std::unique_ptr<db2> database);
    bool is_unused(const IniText& directory, int group) const;
    void write_new_group(IniText& directory, int group, const TaggedRecord& request, uint32_t ownerId) const;
    Profile directory() const { return Profile(DatabaseDirectoryFile(m_server.config.kuralimPath)); }

    Server& m_server;
    int m_groupCount = 0;
    Databases m_databases;
    bool m_released = false;
};

}  // namespace kuralim::server
