#include "server/core/login_throttle.h"

#include <algorithm>
#include <optional>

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

bool LoginThrottle::try_now(const Sjis& key) {
    const std::lock_guard guard(m_lock);
    const std::int64_t now = m_now();
    if (ready_at(key) > now) {
        return false;
    }
    Tries& tries = m_tries[key];
    ++tries.wrong;
    tries.last = now;
    return true;
}

LoginThrottle::Proof LoginThrottle::check(const std::vector<Sjis>& keys, const std::function<Passwords()>& passwords,
                                          const std::function<bool(const Sjis& password)>& proves) {
    if (!wait_turn(keys)) {
        return Proof::Stopped;
    }
    const Passwords found = passwords();
    const std::vector<Sjis> others(keys.begin() + 1, keys.end());
    if (proves(found.own)) {
        succeeded(keys.front(), others);
        return Proof::Own;
    }
    std::vector<Sjis> tried;
    std::optional<Sjis> voucher;
    for (const Voucher& each : found.vouchers ? found.vouchers() : std::vector<Voucher>()) {
        if (!try_now(each.key)) {
            continue;
        }
        tried.push_back(each.key);
        // Every voucher that may be tried is, so that the time taken tells nothing.
        if (proves(each.password) && !voucher) {
            voucher = each.key;
        }
    }
    if (!voucher) {
        return Proof::Wrong;
    }
    std::erase(tried, *voucher);
    succeeded(*voucher, tried);
    succeeded(keys.front(), others);
    return Proof::Vouched;
}

}  // namespace kuralim::server
