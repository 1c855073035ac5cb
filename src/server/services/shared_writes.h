#pragma once

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "base/result.h"

namespace kuralim::server {

/// Changes that gather for one file while it is being written. A whole class posts, reads or mails at the same moment,
/// and the file is written whole: whoever writes the file next makes every change that is ready for it by the time it
/// holds the file's lock, and they share one write. Those whose change was written learn it at once, without waiting
/// for the file's lock behind the next batch. Safe from any thread.
template <typename Target, typename Change>
class SharedWrites {
public:
    struct Waiting {
        const Target* target = nullptr;
        Change change;
        /// Set by whoever wrote it; the writing's outcome unless it was set before.
        std::optional<Status> outcome;
        bool isReady = true;  ///< Guarded by m_lock.
        bool isDone = false;  ///< Guarded by m_lock.
        /// What the batch's writer threw: nobody knows what was written, so each waiter throws it too.
        std::exception_ptr thrown;  ///< Guarded by m_lock.
        /// Told under m_lock when it is done or may write.
        std::condition_variable woken;
    };
    /// Makes the changes of a batch and writes the file once.
    using Writer = std::function<Status(const std::vector<Waiting*>& batch)>;

    /// Waits until `change` has been written, in a batch that this thread or another writes. The caller must not hold
    /// `fileLock`, which guards the file against other writers too. `meanwhile`, if given, runs once the change is
    /// waiting, such as the sync of a note that the change puts in place: the change goes into no batch before it is
    /// done, and no batch waits for it. What the writer throws, each change of its batch throws.
    template <typename Lock>
    Status make(const Target& target, Lock& fileLock, Change change, const Writer& write,
                const std::function<void()>& meanwhile = {}) {
        Waiting own{.target = &target, .change = std::move(change), .isReady = !meanwhile};
        std::unique_lock guard(m_lock);
        m_waiting.push_back(&own);
        if (meanwhile) {
            guard.unlock();
            try {
                meanwhile();
            } catch (...) {
                // Not ready, it held up nobody.
                guard.lock();
                std::erase(m_waiting, &own);
                throw;
            }
            guard.lock();
            own.isReady = true;
        }
        // One writer for each file at a time; the others wait for their batch or for their turn to write.
        own.woken.wait(guard, [&] { return own.isDone || !writer_of(target); });
        if (own.isDone) {
            if (own.thrown) {
                std::rethrow_exception(own.thrown);
            }
            return *own.outcome;
        }
        std::exception_ptr thrown;
        try {
            m_writers.push_back(&own);
        } catch (...) {
            thrown = std::current_exception();
        }
        std::vector<Waiting*> batch;
        if (!thrown) {
            guard.unlock();
            {
                const std::lock_guard file(fileLock);
                try {
                    batch = take(own);
                    const Status written = write(batch);
                    for (Waiting* each : batch) {
                        if (!each->outcome) {
                            each->outcome = written;
                        }
                    }
                } catch (...) {
                    // Short of memory, most likely: the batch's waiters are woken and told, or they would wait forever.
                    thrown = std::current_exception();
                }
            }
            guard.lock();
            std::erase(m_writers, &own);
        }
        if (thrown) {
            // Still waiting where the batch was not taken.
            std::erase(m_waiting, &own);
        }
        // Told under the lock, since each returns and is gone once it sees that it is done.
        for (Waiting* each : batch) {
            each->thrown = thrown;
            each->isDone = true;
            each->woken.notify_one();
        }
        // The first that got ready while this batch was written writes the next; one getting ready still writes once it
        // is, unless a batch has taken it by then.
        const auto next = std::ranges::find_if(m_waiting, [&](const Waiting* each) { return is_due(*each, target); });
        if (next != m_waiting.end()) {
            (*next)->woken.notify_one();
        }
        if (thrown) {
            std::rethrow_exception(thrown);
        }
        return *own.outcome;
    }

private:
    Waiting* writer_of(const Target& target) const {
        const auto found = std::ranges::find(m_writers, &target, &Waiting::target);
        return found == m_writers.end() ? nullptr : *found;
    }

    static bool is_due(const Waiting& change, const Target& target) {
        return change.target == &target && change.isReady;
    }

    /// Every change that is ready for the writer's file.
    std::vector<Waiting*> take(const Waiting& writer) {
        const std::lock_guard guard(m_lock);
        const auto taken = std::stable_partition(m_waiting.begin(), m_waiting.end(),
                                                 [&](const Waiting* each) { return !is_due(*each, *writer.target); });
        std::vector<Waiting*> batch(taken, m_waiting.end());
        m_waiting.erase(taken, m_waiting.end());
        return batch;
    }

    std::mutex m_lock;
    std::vector<Waiting*> m_waiting;
    /// Of the files being written.
    std::vector<Waiting*> m_writers;
};

}  // namespace kuralim::server
