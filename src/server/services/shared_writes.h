#pragma once

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "base/result.h"

namespace kuralim::server {

/// Changes that gather for one file while it is being written. A whole class posts, reads or mails at the same moment,
/// and the file is written whole: whoever gets the file's lock next makes every change that has gathered for it, and
/// they share one write. Safe from any thread.
template <typename Target, typename Change>
class SharedWrites {
public:
    struct Waiting {
        const Target* target = nullptr;
        Change change;
        /// Set by whoever wrote it; the writing's outcome unless it was set before.
        std::optional<Status> outcome;
    };
    /// Makes the changes of a batch and writes the file once.
    using Writer = std::function<Status(const std::vector<Waiting*>& batch)>;

    /// Waits until `change` has been written, in a batch that this thread or another writes.
    template <typename Lock>
    Status make(const Target& target, Lock& fileLock, Change change, const Writer& write) {
        Waiting own = {&target, std::move(change), std::nullopt};
        {
            const std::lock_guard guard(m_lock);
            m_waiting.push_back(&own);
        }
        const std::lock_guard guard(fileLock);
        if (own.outcome) {
            return *own.outcome;
        }
        const std::vector<Waiting*> batch = take(target);
        const Status written = write(batch);
        for (Waiting* each : batch) {
            if (!each->outcome) {
                each->outcome = written;
            }
        }
        return *own.outcome;
    }

private:
    std::vector<Waiting*> take(const Target& target) {
        const std::lock_guard guard(m_lock);
        const auto taken = std::stable_partition(m_waiting.begin(), m_waiting.end(),
                                                 [&](const Waiting* each) { return each->target != &target; });
        std::vector<Waiting*> batch(taken, m_waiting.end());
        m_waiting.erase(taken, m_waiting.end());
        return batch;
    }

    std::mutex m_lock;
    std::vector<Waiting*> m_waiting;
};

}  // namespace kuralim::server
