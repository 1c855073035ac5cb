#pragma once

#include <chrono>
#include <functional>

#include "server/store/db_registry.h"

namespace kuralim::server {

/// The steps of a maintenance pass that belong to other services. Each takes its own service's locks.
struct ServiceUpkeep {
    std::function<void()> dbpack_boards = [] {};
    std::function<void()> dbpack_mail = [] {};
    std::function<void()> dbpack_minna_announce = [] {};
    std::function<void()> dbpack_minna_expire = [] {};
    std::function<void()> hold_scan = [] {};
};

/// The nightly maintenance, which keeps the server's data from growing without end.
class dbpack {
public:
    enum class Pass {
        AfterStart,  ///< Repairs only the databases that were not closed.
        Daily,
    };

    dbpack(Server& server, db_registry& registry, ServiceUpkeep services)
        : m_server(server), m_registry(registry), m_services(std::move(services)) {}

    /// Waits until nobody is logged in, then bars all sessions until it is done. A stop ends it between two steps.
    void run_pass(Pass pass);
    /// Runs a daily pass at each [System] DeleteTime until the server stops.
    void dbpack_thread();
    /// Never zero: a pass that ends at the very time waits a day.
    std::chrono::seconds time_to_next_pass() const;

    /// How long a pass waits before it looks again whether everybody has left.
    std::chrono::milliseconds busyPause = std::chrono::seconds(600);

private:
    std::optional<std::chrono::minutes> Time(const Sjis& section, const Sjis& key) const;
    std::optional<Day> cut_off(const Sjis& section) const;
    bool is_anybody_logged_in();
    void dbpack_databases(Pass pass);
    void dbpack_run();
    void dbpack_logs();
    void dbpack_databases_files();
    void dbpack_shared_modes();
    void forget_in_homes(const std::vector<Sjis>& shortNames);
    void RemoveDir(const Path& folder);

    template <class... Arguments>
    void trace(const char* format, const Arguments&... arguments) const {
        m_server.debug(Trace::Maintenance, LogLevel::Flow, format, arguments...);
    }

    Server& m_server;
    db_registry& m_registry;
    ServiceUpkeep m_services;
};

}  // namespace kuralim::server
