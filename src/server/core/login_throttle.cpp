#include "server/core/login_throttle.h"

#include <algorithm>

namespace kuralim::server {
namespace {

Sjis pc_of(const LoginThrottle::Caller& caller) {
    return caller.address + " " + caller.pcName;
}

/// The keys that a right proof starts afresh. The member's key comes first, and the parts that vary in length last,
/// so that no two callers share a key.
std::vector<Sjis> own_keys(const LoginThrottle::Caller& caller) {
    if (!caller.knownPlace.empty()) {
        return {"K" + caller.member + " " + caller.knownPlace};
    }
    return {"P" + caller.address + " " + caller.member, "Q" + caller.member + " " + pc_of(caller)};
}

std::vector<Sjis> keys_of(const LoginThrottle::Caller& caller) {
    std::vector<Sjis> keys = own_keys(caller);
    if (caller.knownPlace.empty()) {
        keys.push_back("M" + caller.member);
    }
    return keys;
}

/// The members that a PC and an address have guessed at.
std::vector<Sjis> spread_keys(const LoginThrottle::Caller& caller) {
    return {"L" + pc_of(caller), "A" + caller.address};
}

Sjis waiting_at_pc(const LoginThrottle::Caller& caller) {
    return "l" + pc_of(caller);
}
/// A known place is one PC for this bound: else the server's PC, which is known whatever name it gives, would wait for
/// as many proofs of one member as it gives names.
Sjis waiting_for_member_at_pc(const LoginThrottle::Caller& caller) {
    return "p" + caller.member + " " + (caller.knownPlace.empty() ? pc_of(caller) : caller.knownPlace);
}
Sjis waiting_at_address(const LoginThrottle::Caller& caller) {
    return "a" + caller.address;
}
Sjis waiting_for_member_at_address(const LoginThrottle::Caller& caller) {
    return "q" + caller.address + " " + caller.member;
}
Sjis waiting_for_member(const LoginThrottle::Caller& caller) {
    return "m" + caller.member;
}

/// What a waiting proof is counted under; from a known place neither the member nor the member at the address, whose
/// bounds are there for the guessers.
std::vector<Sjis> waiting_keys(const LoginThrottle::Caller& caller) {
    std::vector<Sjis> keys = {waiting_at_pc(caller), waiting_for_member_at_pc(caller), waiting_at_address(caller)};
    if (caller.knownPlace.empty()) {
        keys.push_back(waiting_for_member_at_address(caller));
        keys.push_back(waiting_for_member(caller));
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

std::int64_t LoginThrottle::spread_ready_at(const Sjis& key, const Sjis& member, int free) {
    const auto found = m_spread.find(key);
    if (found == m_spread.end()) {
        return 0;
    }
    Spread& members = found->second;
    const std::int64_t now = m_now();
    std::erase_if(members, [&](const auto& each) { return now - each.second >= m_timing.forgetAfter.count(); });
    const auto count = static_cast<int>(members.size());
    // Retries for a member already tried count against that member's own keys.
    if (count < free || members.contains(member)) {
        if (members.empty()) {
            m_spread.erase(found);
        }
        return 0;
    }
    std::int64_t last = 0;
    for (const auto& [each, at] : members) {
        last = std::max(last, at);
    }
    return last + wait_after(count, free);
}

void LoginThrottle::forget_quiet(std::int64_t now) {
    // Keys that nobody asks for again would otherwise stay for good.
    if (now - m_lastSweep < m_timing.forgetAfter.count()) {
        return;
    }
    m_lastSweep = now;
    std::erase_if(m_tries, [&](const auto& entry) { return now - entry.second.last >= m_timing.forgetAfter.count(); });
    for (auto& [key, members] : m_spread) {
        std::erase_if(members, [&](const auto& member) { return now - member.second >= m_timing.forgetAfter.count(); });
    }
    std::erase_if(m_spread, [](const auto& entry) { return entry.second.empty(); });
}

bool LoginThrottle::may_wait(const Caller& caller) {
    const auto waiting = [&](const Sjis& key) {
        const auto found = m_waiting.find(key);
        return found == m_waiting.end() ? 0 : found->second;
    };
    // One PC is one pupil or teacher: it makes no room for itself.
    if (waiting(waiting_at_pc(caller)) >= m_timing.waitingPerPc || waiting(waiting_for_member_at_pc(caller)) >= 1) {
        return false;
    }
    // Else guessers would keep every place taken, and the member at a new PC could never get in. The places are given
    // up only once the caller has a place under every bound.
    std::vector<Waiters::iterator> giving;
    const auto room = [&](const Sjis& key, int bound, const std::function<bool(const Caller&)>& shares) {
        if (waiting(key) < bound ||
            std::any_of(giving.begin(), giving.end(), [&](const auto& each) { return shares(each->caller); })) {
            return true;
        }
        const std::optional<Waiters::iterator> worst = worst_waiter(caller, shares);
        if (worst) {
            giving.push_back(*worst);
        }
        return worst.has_value();
    };
    const auto atAddress = [&](const Caller& other) { return other.address == caller.address; };
    const auto forMember = [&](const Caller& other) { return other.member == caller.member; };
    const bool known = !caller.knownPlace.empty();
    if (!(known || room(waiting_for_member_at_address(caller), m_timing.waitingPerAddressAndMember,
                        [&](const Caller& other) { return atAddress(other) && forMember(other); })) ||
        !room(waiting_at_address(caller), m_timing.waitingPerAddress, atAddress) ||
        !(known || room(waiting_for_member(caller), m_timing.waitingPerMember, forMember))) {
        return false;
    }
    for (const Waiters::iterator& each : giving) {
        each->dropped = true;
        count_waiting(each->caller, -1);
    }
    return true;
}

int LoginThrottle::guessed(const Caller& caller) const {
    int wrong = 0;
    for (const Sjis& key : own_keys(caller)) {
        if (const auto found = m_tries.find(key); found != m_tries.end()) {
            wrong += found->second.wrong;
        }
    }
    return wrong;
}

std::optional<LoginThrottle::Waiters::iterator> LoginThrottle::worst_waiter(
    const Caller& caller, const std::function<bool(const Caller&)>& shares) {
    std::optional<Waiters::iterator> worst;
    int most = guessed(caller);
    for (auto each = m_waiters.begin(); each != m_waiters.end(); ++each) {
        if (!each->dropped && shares(each->caller) && guessed(each->caller) > most) {
            most = guessed(each->caller);
            worst = each;
        }
    }
    return worst;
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
    // The member's count from unknown places is the guessers' too: a right proof takes back only its own try there.
    // Their next wait still runs from it, so that a right proof opens no window for a guess.
    const auto take_back = [&] {
        for (const Sjis& key : keys) {
            if (const auto found = m_tries.find(key); found != m_tries.end() && --found->second.wrong <= 0) {
                m_tries.erase(found);
            }
        }
    };
    std::int64_t deadline = 0;
    bool waits = false;
    std::optional<Waiters::iterator> waiter;
    {
        const std::lock_guard guard(m_lock);
        const std::int64_t now = m_now();
        forget_quiet(now);
        std::int64_t ready = now;
        for (const Sjis& key : keys) {
            ready = std::max(ready, ready_at(key));
        }
        if (!known) {
            ready = std::max(ready, spread_ready_at(spread_keys(caller)[0], caller.member, m_timing.freeMembers));
            ready =
                std::max(ready, spread_ready_at(spread_keys(caller)[1], caller.member, m_timing.freeMembersPerAddress));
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
                waiter = m_waiters.insert(m_waiters.end(), {caller, false});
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
        const bool dropped = waiter && (*waiter)->dropped;
        if (waiter) {
            m_waiters.erase(*waiter);
        }
        if (dropped) {
            // Its place went to a proof that had guessed less; it was counted out then.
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
        const std::lock_guard guard(m_lock);
        take_back();
        succeeded(own_keys(caller));
        for (const Sjis& key : spread_keys(caller)) {
            if (const auto spread = m_spread.find(key); spread != m_spread.end()) {
                spread->second.erase(caller.member);
            }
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
            for (const Sjis& key : spread_keys(caller)) {
                m_spread[key][caller.member] = m_now();
            }
        }
        return Proof::Wrong;
    }
    const std::lock_guard guard(m_lock);
    take_back();
    std::vector<Sjis> fresh = own_keys(caller);
    fresh.push_back(*voucher);
    succeeded(fresh);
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
