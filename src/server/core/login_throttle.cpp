#include "server/core/login_throttle.h"

#include <algorithm>

namespace kuralim::server {

LoginThrottle::LoginThrottle(Timing timing, TimeSource now, Sleeper sleep)
    : m_timing(timing), m_now(std::move(now)), m_sleep(std::move(sleep)) {}

std::int64_t LoginThrottle::ready_at(const Sjis& key) {
    const auto found = m_tries.find(key);
    if (found == m_tries.end()) {
        return 0;
    }
    const Tries& tries = found->second;
    if (m_now() - tries.last >= m_timing.forgetAfter.count()) {
        m_tries.erase(found);
        return 0;
    }
    if (tries.wrong < m_timing.freeTries) {
        return 0;
    }
    // Past a few doublings the wait is the longest anyway; the shift must not overflow.
    const int doublings = std::min(tries.wrong - m_timing.freeTries, 30);
    const std::int64_t wait =
        std::min<std::int64_t>(m_timing.firstWait.count() << doublings, m_timing.longestWait.count());
    return tries.last + wait;
}

bool LoginThrottle::wait_turn(const std::vector<Sjis>& keys) {
    while (true) {
        std::int64_t ready = 0;
        {
            const std::lock_guard guard(m_lock);
            for (const Sjis& key : keys) {
                ready = std::max(ready, ready_at(key));
            }
            const std::int64_t now = m_now();
            if (ready <= now) {
                for (const Sjis& key : keys) {
                    Tries& tries = m_tries[key];
                    ++tries.wrong;
                    tries.last = now;
                }
                return true;
            }
            ready -= now;
        }
        if (!m_sleep(std::chrono::milliseconds(ready))) {
            return false;
        }
    }
}

void LoginThrottle::succeeded(const Sjis& memberKey, const std::vector<Sjis>& otherKeys) {
    const std::lock_guard guard(m_lock);
    m_tries.erase(memberKey);
    for (const Sjis& key : otherKeys) {
        if (const auto found = m_tries.find(key); found != m_tries.end() && --found->second.wrong <= 0) {
            m_tries.erase(found);
        }
    }
}

}  // namespace kuralim::server
