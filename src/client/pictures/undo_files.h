#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "base/path.h"
#include "paint/undo_store.h"

namespace kuralim::client {

/// Keeps undo images as files "SUD", since each takes seven megabytes. One worker writes them in turn, so that drawing
/// goes on at once; an image that cannot be written stays in memory. Call it from one thread only.
class FileUndoStore : public paint::UndoStore {
public:
    explicit FileUndoStore(const Path& folder);
    ~FileUndoStore() override;

    void Push(const QImage& drawing, int limit) override;
    QImage TakeNewest() override;
    bool IsEmpty() const override { return m_snapshots.empty(); }
    void Clear() override;

private:
    /// Belongs to the worker until that has been waited for.
    struct Snapshot;

    void DropBeyond(int limit);
    /// Gives the worker a job; it starts with the first.
    void Post(std::function<void()> job);
    /// Until the worker has done every job given so far.
    void WaitForWorker();
    void Work(std::stop_token stop);

    Path m_folder;
    std::deque<std::shared_ptr<Snapshot>> m_snapshots;
    /// Guards the jobs and whether one is running. Handed over through our own lock rather than Qt's thread pool, so
    /// that the thread checker sees that each job's data was ready before the worker took it.
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    /// Last, so that it has stopped before the rest goes.
    std::jthread m_worker;
};

}  // namespace kuralim::client
