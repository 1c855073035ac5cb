#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace kuralim {

/// Runs jobs on a few threads of its own, the highest priority first and jobs of one priority in the order given.
/// Unlike Qt's thread pool, it hands each job over through locks that the thread checker sees, so that it can tell
/// that a job's data was ready before a worker took it. Call it from one thread; the jobs run on the workers.
class WorkQueue {
public:
    /// Hears, on the worker, what a job that threw gave as its reason; several workers may call it at once.
    using FailureReport = std::function<void(const std::string& reason)>;

    /// The owner says where a job's failure goes: this layer writes nowhere itself.
    WorkQueue(int threads, FailureReport report);
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;
    /// Drops the jobs not yet begun and waits for those that have.
    ~WorkQueue();

    /// The first job starts the workers; where none can start, the jobs are done here before it returns. A job that
    /// throws ends there and is reported, and the queue goes on.
    void Post(std::function<void()> job, int priority = 0);
    /// Drops the jobs not yet begun.
    void ClearPending();
    /// Until every job given so far has ended.
    void WaitForDone();

private:
    void Work(std::stop_token stop);
    /// Until no job is left, on the caller's thread.
    void RunHere();
    /// Runs the first job, the lock let go meanwhile. Under the lock.
    void RunFirst(std::unique_lock<std::mutex>& lock);

    int m_threads;
    FailureReport m_report;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    /// Guarded by m_mutex, like m_running.
    std::multimap<int, std::function<void()>, std::greater<>> m_jobs;
    int m_running = 0;
    /// Last, so that they have stopped before the rest goes.
    std::vector<std::jthread> m_workers;
};

}  // namespace kuralim
