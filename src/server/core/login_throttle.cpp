#include "server/core/login_throttle.h"

#include <algorithm>
#include <optional>

namespace kuralim::server {
namespace {

std::vector<Sjis> keys_of(const LoginThrottle::Caller& caller) {
    if (!caller.knownPlace.empty()) {
        return {"K" + caller.member + " " + caller.knownPlace};
    }
    return {"M" + caller.member, "P" + caller.address + " " + caller.member};
}

/// What a waiting proof is counted under: its address, its pair, and its member unless it comes from a known place.
std::vector<Sjis> waiting_keys(const LoginThrottle::Caller& caller) {
    std::vector<Sjis> keys = {"a" + caller.address, "p" + caller.address + " " + caller.member};
    if (caller.knownPlace.empty()) {
        keys.push_back("m" + caller.member);
    }
    return keys;
}

}  // namespace

LoginThrottle::LoginThrottle(Timing timing, TimeSource now) : m_timing(timing), m_now(std::move(now)) {}

std::int64_t LoginThrottle::wait_after(int wrong, int free) const {
    // Past a few doublings the wait is the longest anyway; the shift must not overflow.
    const int doublings = std::min(wrong - free, 30);
    return std::min<std::int64_t>(m_timing.firstWait.count() << doublings, m_timing.longestWait.count());
}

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
    return tries.wrong < m_timing.freeTries ? 0 : tries.last + wait_after(tries.wrong, m_timing.freeTries);
}

std::int64_t LoginThrottle::spread_ready_at(const Caller& caller) {
    const auto found = m_spread.find(caller.address);
    if (found == m_spread.end()) {
        return 0;
    }
    Spread& members = found->second;
    const std::int64_t now = m_now();
    std::erase_if(members, [&](const auto& member) { return now - member.second >= m_timing.forgetAfter.count(); });
    const auto count = static_cast<int>(members.size());
    // Retries for a member already tried count against that member's own keys.
    if (count < m_timing.freeMembers || members.contains(caller.member)) {
        if (members.empty()) {
            m_spread.erase(found);
        }
        return 0;
    }
    std::int64_t last = 0;
    for (const auto& [member, at] : members) {
        last = std::max(last, at);
    }
    return last + wait_after(count, m_timing.freeMembers);
}

void LoginThrottle::forget_quiet(std::int64_t now) {
    // Keys that nobody asks for again would otherwise stay for good.
    if (now - m_lastSweep < m_timing.forgetAfter.count()) {
        return;
    }
    m_lastSweep = now;
    std::erase_if(m_tries, [&](const auto& entry) { return now - entry.second.last >= m_timing.forgetAfter.count(); });
    for (auto& [address, members] : m_spread) {
        std::erase_if(members, [&](const auto& member) { return now - member.second >= m_timing.forgetAfter.count(); });
    }
    std::erase_if(m_spread, [](const auto& entry) { return entry.second.empty(); });
}

bool LoginThrottle::may_wait(const Caller& caller) {
    const auto waiting = [&](const Sjis& key) {
        const auto found = m_waiting.find(key);
        return found == m_waiting.end() ? 0 : found->second;
    };
    const std::vector<Sjis> keys = waiting_keys(caller);
    if (waiting(keys[0]) >= m_timing.waitingPerAddress || waiting(keys[1]) >= 1) {
        return false;
    }
    return keys.size() < 3 || waiting(keys[2]) < m_timing.waitingPerMember || make_room(caller);
}

int LoginThrottle::wrong_from(const Caller& caller) const {
    const auto found = m_tries.find(keys_of(caller).back());
    return found == m_tries.end() ? 0 : found->second.wrong;
}

bool LoginThrottle::make_room(const Caller& caller) {
    // Else guessers at enough addresses would keep every place taken, and the member at a new PC could never get in.
    // The member at a new PC has fewer wrong tries there than guessers soon have at theirs, however many they use.
    const auto [first, end] = m_waiters.equal_range(caller.member);
    auto worst = end;
    int most = wrong_from(caller);
    for (auto each = first; each != end; ++each) {
        if (!each->second.dropped && wrong_from(each->second.caller) > most) {
            most = wrong_from(each->second.caller);
            worst = each;
        }
    }
    if (worst == end) {
        return false;
    }
    worst->second.dropped = true;
    count_waiting(worst->second.caller, -1);
    return true;
}

void LoginThrottle::count_waiting(const Caller& caller, int change) {
    for (const Sjis& key : waiting_keys(caller)) {
        if ((m_waiting[key] += change) <= 0) {
            m_waiting.erase(key);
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

void LoginThrottle::succeeded(const std::vector<Sjis>& keys) {
    const std::lock_guard guard(m_lock);
    for (const Sjis& key : keys) {
        m_tries.erase(key);
    }
}

LoginThrottle::Proof LoginThrottle::check(const Caller& caller, const std::function<Passwords()>& passwords,
                                          const std::function<bool(const Sjis& password)>& proves,
                                          const Sleeper& sleep) {
    const std::vector<Sjis> keys = keys_of(caller);
    const bool known = !caller.knownPlace.empty();
    const auto count_try = [&] {
        const std::int64_t now = m_now();
        for (const Sjis& key : keys) {
            Tries& tries = m_tries[key];
            ++tries.wrong;
            tries.last = now;
        }
    };
    std::int64_t deadline = 0;
    bool waits = false;
    std::optional<std::multimap<Sjis, Waiter>::iterator> waiter;
    {
        const std::lock_guard guard(m_lock);
        const std::int64_t now = m_now();
        forget_quiet(now);
        std::int64_t ready = now;
        for (const Sjis& key : keys) {
            ready = std::max(ready, ready_at(key));
        }
        if (!known) {
            ready = std::max(ready, spread_ready_at(caller));
        }
        // The wait is fixed on arrival, so that others who arrive later never push it back.
        deadline = std::min(ready, now + m_timing.longestWait.count());
        if (deadline <= now) {
            count_try();
        } else if (!may_wait(caller)) {
            return Proof::Busy;
        } else {
            count_waiting(caller, 1);
            if (!known) {
                waiter = m_waiters.insert({caller.member, {caller, false}});
            }
            waits = true;
        }
    }
    if (waits) {
        bool stayed = true;
        for (std::int64_t left = deadline - m_now(); stayed && left > 0; left = deadline - m_now()) {
            stayed = sleep(std::chrono::milliseconds(left));
        }
        const std::lock_guard guard(m_lock);
        const bool dropped = waiter && (*waiter)->second.dropped;
        if (waiter) {
            m_waiters.erase(*waiter);
        }
        if (dropped) {
            // Its place went to a proof from an address with fewer wrong tries; it was counted out then.
            return stayed ? Proof::Busy : Proof::Gone;
        }
        count_waiting(caller, -1);
        if (!stayed) {
            return Proof::Gone;
        }
        count_try();
    }

    const Passwords found = passwords();
    if (proves(found.own)) {
        // The member's count from unknown places stays: it is the guessers', and the member's next login from here
        // comes from a known place anyway.
        succeeded({keys.back()});
        const std::lock_guard guard(m_lock);
        if (const auto spread = m_spread.find(caller.address); spread != m_spread.end()) {
            spread->second.erase(caller.member);
        }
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
        if (!known) {
            const std::lock_guard guard(m_lock);
            m_spread[caller.address][caller.member] = m_now();
        }
        return Proof::Wrong;
    }
    succeeded({*voucher, keys.back()});
    const std::lock_guard guard(m_lock);
    // The other vouchers were tried only for the time it takes, not guessed at.
    for (const Sjis& key : tried) {
        if (const auto other = m_tries.find(key);
            key != *voucher && other != m_tries.end() && --other->second.wrong <= 0) {
            m_tries.erase(other);
        }
    }
    return Proof::Vouched;
}

}  // namespace kuralim::server
