#include "server/services/internet/gateway_scheduler.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "base/process.h"
#include "server/core/log.h"

namespace kuralim::server {

std::optional<Fatal> gw_scheduler::gateway_schedule_load() {
    const std::lock_guard guard(gw_scheduler_lock);
    stop();
    if (m_server.config.internetAccessMode <= 0) {
        return std::nullopt;
    }
    if (m_server.config.spoolPath.empty()) {
        return Fatal{"SpoolPathが設定されていません。\nKuralimを終了いたします。"};
    }
    for (const SpoolFolder folder : {SpoolFolder::Send, SpoolFolder::Receive, SpoolFolder::Hold}) {
        m_spool.prepared_folder(folder);
    }
    const auto settings = m_server.config.file.Read();
    if (const Sjis command = settings->Get("Postman", "Exec"); !command.empty()) {
        m_halt.Reset();
        try {
            m_thread = std::thread(&gw_scheduler::gw_scheduler_thread, this, Schedule(*settings), command,
                                   m_server.clock.Now());
        } catch (const std::system_error&) {
            // No thread can start: the server goes on without the schedule until its next start or reset.
            admin_message("メモリーが足りないため、メールの転送を予定どおりに始めることができません。");
        }
    }
    return std::nullopt;
}

void gw_scheduler::stop() {
    if (m_thread.joinable()) {
        m_halt.Set();
        m_thread.join();
    }
}

void gw_scheduler::gw_scheduler_thread(const Schedule& schedule, const Sjis& command, std::time_t loaded) {
    // Counted from the load, not from whenever this thread gets going: a server started in the last second before
    // a time of the schedule runs the gateway at that time.
    std::optional<std::time_t> next = schedule.next_run(loaded);
    if (std::optional<Process> previous = take_unfinished()) {
        if (!wait_for(*previous)) {
            return;
        }
        next = schedule.next_run(m_server.clock.Now());
    }
    while (next) {
        if (!wait_until(*next)) {
            return;
        }
        try {
            run(command);
        } catch (const std::bad_alloc&) {
            // A gateway that could not be started this time is started at the next time of the schedule, and the
            // server goes on.
            try {
                console_error("ERROR: the mail gateway could not be started: out of memory");
            } catch (const std::bad_alloc&) {
                // Too short of memory even to tell of it.
            }
            // Counted from this time, not from the end of the tell, which a slow journal may hold past the next.
            next = schedule.next_run(*next);
            continue;
        }
        next = schedule.next_run(m_server.clock.Now());
    }
}

/// In slices, so that a clock that is set meanwhile is followed. False when the wait is called off.
bool gw_scheduler::wait_until(std::time_t time) const {
    constexpr std::time_t kSliceSeconds = 60;
    for (std::time_t left = time - m_server.clock.Now(); left > 0; left = time - m_server.clock.Now()) {
        if (m_halt.WaitFor(std::chrono::seconds(std::min(left, kSliceSeconds)))) {
            return false;
        }
    }
    return !m_halt.IsSet() && !m_server.stop_flag.IsSet();
}

/// The server does not wait for the gateway in order to stop; the gateway finishes by itself.
void gw_scheduler::run(const Sjis& command) {
    ProcessOptions options;
    options.folder = m_server.config.programFolder;
    if (Result<Process> gateway = Process::StartShellCommand(command, options)) {
        wait_for(*gateway);
    }
}

std::optional<Process> gw_scheduler::take_unfinished() {
    std::optional<Process> previous;
    const std::lock_guard guard(m_unfinishedLock);
    previous.swap(m_unfinished);
    return previous;
}

bool gw_scheduler::wait_for(Process& gateway) {
    constexpr std::chrono::milliseconds kStopCheck(100);
    while (!gateway.WaitFor(kStopCheck)) {
        if (m_server.stop_flag.IsSet()) {
            return false;
        }
        if (m_halt.IsSet()) {
            // A reload of the schedule does not wait for the mail that is being exchanged.
            const std::lock_guard guard(m_unfinishedLock);
            m_unfinished = std::move(gateway);
            return false;
        }
    }
    return true;
}

}  // namespace kuralim::server
