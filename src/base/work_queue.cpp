#include "base/work_queue.h"

#include <exception>
#include <system_error>

namespace kuralim {
namespace {

std::string ReasonOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& thrown) {
        return thrown.what();
    } catch (...) {
        return "不明な例外";
    }
}

}  // namespace

WorkQueue::WorkQueue(int threads, FailureReport report) : m_threads(threads), m_report(std::move(report)) {}

WorkQueue::~WorkQueue() {
    ClearPending();
    for (std::jthread& worker : m_workers) {
        worker.request_stop();
    }
    m_workers.clear();
}

void WorkQueue::Post(std::function<void()> job, int priority) {
    {
        const std::scoped_lock lock(m_mutex);
        m_jobs.emplace(priority, std::move(job));
    }
    m_changed.notify_one();
    while (std::ssize(m_workers) < m_threads) {
        try {
            m_workers.emplace_back([this](std::stop_token stop) { Work(std::move(stop)); });
        } catch (const std::system_error&) {
            // No thread can start: the workers there are take the job, and with none this thread does it now, or
            // it would wait for ever.
            if (m_workers.empty()) {
                RunHere();
            }
            return;
        }
    }
}

void WorkQueue::ClearPending() {
    const std::scoped_lock lock(m_mutex);
    m_jobs.clear();
    m_changed.notify_all();
}

void WorkQueue::WaitForDone() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.empty() && m_running == 0; });
}

void WorkQueue::Work(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    while (m_changed.wait(lock, stop, [this] { return !m_jobs.empty(); })) {
        RunFirst(lock);
    }
}

void WorkQueue::RunHere() {
    std::unique_lock lock(m_mutex);
    while (!m_jobs.empty()) {
        RunFirst(lock);
    }
}

void WorkQueue::RunFirst(std::unique_lock<std::mutex>& lock) {
    std::function<void()> job = std::move(m_jobs.begin()->second);
    m_jobs.erase(m_jobs.begin());
    ++m_running;
    lock.unlock();
    try {
        job();
    } catch (...) {
        // One that throws must neither end the program nor leave WaitForDone waiting for it, but it must not pass
        // unheard either: it has left its work undone.
        m_report(ReasonOf(std::current_exception()));
    }
    // Whatever the job holds goes before anyone hears that it has ended.
    job = nullptr;
    lock.lock();
    --m_running;
    m_changed.notify_all();
}

}  // namespace kuralim
