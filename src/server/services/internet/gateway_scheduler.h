#pragma once

#include <mutex>
#include <optional>
#include <thread>

#include "base/process.h"
#include "server/services/internet/schedule.h"
#include "server/services/spool.h"

namespace kuralim::server {

/// Runs the mail gateway's command line on its schedule, one run at a time.
class gw_scheduler {
public:
    gw_scheduler(Server& server, Spool& spool) : m_server(server), m_spool(spool) {}
    ~gw_scheduler() { stop(); }

    /// Reads the schedule and starts over with it. A run that is under way goes on, and the new schedule's first run
    /// waits for it.
    std::optional<Fatal> gateway_schedule_load();

private:
    void stop();
    void gw_scheduler_thread(const Schedule& schedule, const Sjis& command, std::time_t loaded);
    bool wait_until(std::time_t time) const;
    void run(const Sjis& command);
    /// The run that an earlier schedule left going, if any.
    std::optional<Process> take_unfinished();
    /// Waits for a run to end. False when the wait is called off, and then the run is kept for the next schedule.
    bool wait_for(Process& gateway);

    Server& m_server;
    Spool& m_spool;
    std::mutex gw_scheduler_lock;  ///< Guards m_thread.
    std::thread m_thread;
    Event m_halt;
    std::mutex m_unfinishedLock;          ///< Guards m_unfinished.
    std::optional<Process> m_unfinished;  ///< The run that the last schedule left going.
};

}  // namespace kuralim::server
