#pragma once

#include <thread>

#include "server/services/internet/schedule.h"
#include "server/services/spool.h"

namespace kuralim::server {

/// Runs the mail gateway's command line on its schedule, one run at a time.
class gw_scheduler {
public:
    gw_scheduler(Server& server, Spool& spool) : m_server(server), m_spool(spool) {}
    ~gw_scheduler() { stop(); }

    /// Reads the schedule and starts over with it. Waits for a run that is under way.
    std::optional<Fatal> gateway_schedule_load();

private:
    void stop();
    void gw_scheduler_thread(const Schedule& schedule, const Sjis& command);
    bool wait_until(std::time_t time) const;
    void run(const Sjis& command) const;

    Server& m_server;
    Spool& m_spool;
    std::mutex gw_scheduler_lock;  ///< Guards m_thread.
    std::thread m_thread;
    Event m_halt;
};

}  // namespace kuralim::server
