#include "server/core/login_throttle.h"

#include <algorithm>
#include <span>

namespace kuralim::server {

LoginThrottle::LoginThrottle(Timing timing, TimeSource now) : m_timing(timing), m_now(std::move(now)) {}

std::vector<LoginThrottle::TryKey> LoginThrottle::own_keys(const Caller& caller) {
    if (!caller.knownPlace.empty()) {
        return {AtKnownPlace{caller.member, caller.knownPlace}};
    }
    return {AtAddress{caller.member, caller.address}, AtPc{caller.member, {caller.address, caller.pcName}}};
}

std::vector<LoginThrottle::TryKey> LoginThrottle::try_keys(const Caller& caller) {
    std::vector<TryKey> keys = own_keys(caller);
    if (caller.knownPlace.empty()) {
        keys.emplace_back(FromUnknownPlaces{caller.member});
    }
    return keys;
}

std::vector<LoginThrottle::SpreadKey> LoginThrottle::spread_keys(const Caller& caller) {
    return {Pc{caller.address, caller.pcName}, Address{caller.address}};
}

std::vector<LoginThrottle::WaitKey> LoginThrottle::wait_keys(const Caller& caller) {
    std::vector<WaitKey> keys = {Pc{caller.address, caller.pcName}, Address{caller.address}};
    if (!caller.knownPlace.empty()) {
        // A known place is one PC for this bound: else the server's PC, which is known whatever name it gives, would
        // wait for as many proofs of one member as it gives names. The bounds for the member from anywhere and at the
        // address are there for the guessers.
        keys.emplace_back(AtKnownPlace{caller.member, caller.knownPlace});
        return keys;
    }
    keys.emplace_back(AtPc{caller.member, {caller.address, caller.pcName}});
    keys.emplace_back(AtAddress{caller.member, caller.address});
    keys.emplace_back(FromUnknownPlaces{caller.member});
    return keys;
}

std::int64_t LoginThrottle::wait_after(int wrong, int free) const {
    // Past a few doublings the wait is the longest anyway; the shift must not overflow.
    const int doublings = std::min(wrong - free, 30);
    return std::min<std::int64_t>(m_timing.firstWait.count() << doublings, m_timing.longestWait.count());
}

std::int64_t LoginThrottle::ready_at(const TryKey& key) {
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

std::int64_t LoginThrottle::spread_ready_at(const SpreadKey& key, const Sjis& member, int free) {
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

std::int64_t LoginThrottle::ready_at(const Caller& caller, const std::vector<TryKey>& keys) {
    std::int64_t ready = 0;
    for (const TryKey& key : keys) {
        ready = std::max(ready, ready_at(key));
    }
    // Trying one password on many members is slowed by the PC and by the address.
    if (caller.knownPlace.empty()) {
        ready =
            std::max(ready, spread_ready_at(Pc{caller.address, caller.pcName}, caller.member, m_timing.freeMembers));
        ready =
            std::max(ready, spread_ready_at(Address{caller.address}, caller.member, m_timing.freeMembersPerAddress));
    }
    return ready;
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
    const auto waiting = [&](const WaitKey& key) {
        const auto found = m_waiting.find(key);
        return found == m_waiting.end() ? 0 : found->second;
    };
    const bool known = !caller.knownPlace.empty();
    const Pc pc = {caller.address, caller.pcName};
    // One PC is one pupil or teacher: it makes no room for itself.
    const WaitKey memberAtPc =
        known ? WaitKey(AtKnownPlace{caller.member, caller.knownPlace}) : WaitKey(AtPc{caller.member, pc});
    if (waiting(pc) >= m_timing.waitingPerPc || waiting(memberAtPc) >= 1) {
        return false;
    }
    // Else guessers would keep every place taken, and the member at a new PC could never get in. The places are given
    // up only once the caller has a place under every bound.
    std::vector<Waiters::iterator> giving;
    const auto room = [&](const WaitKey& key, int bound, const std::function<bool(const Caller&)>& shares) {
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
    if (!(known || room(AtAddress{caller.member, caller.address}, m_timing.waitingPerAddressAndMember,
                        [&](const Caller& other) { return atAddress(other) && forMember(other); })) ||
        !room(Address{caller.address}, m_timing.waitingPerAddress, atAddress) ||
        !(known || room(FromUnknownPlaces{caller.member}, m_timing.waitingPerMember, forMember))) {
        return false;
    }
    for (const Waiters::iterator& each : giving) {
        each->dropped = true;
        count_out(each->keys);
    }
    return true;
}

int LoginThrottle::guessed(const Caller& caller) const {
    int wrong = 0;
    for (const TryKey& key : own_keys(caller)) {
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

void LoginThrottle::count_in(const std::vector<WaitKey>& keys) {
    for (auto key = keys.begin(); key != keys.end(); ++key) {
        try {
            ++m_waiting[*key];
        } catch (...) {
            // Else the proof would stay counted for good, and the member or the PC be kept waiting ever after.
            count_out({keys.begin(), key});
            throw;
        }
    }
}

void LoginThrottle::count_out(std::span<const WaitKey> keys) noexcept {
    for (const WaitKey& key : keys) {
        if (const auto found = m_waiting.find(key); found != m_waiting.end() && --found->second <= 0) {
            m_waiting.erase(found);
        }
    }
}

bool LoginThrottle::leave(const std::optional<Waiters::iterator>& waiter, const std::vector<WaitKey>& keys) noexcept {
    const bool dropped = waiter && (*waiter)->dropped;
    if (waiter) {
        m_waiters.erase(*waiter);
    }
    if (!dropped) {
        count_out(keys);
    }
    return dropped;
}

void LoginThrottle::count_try(const std::vector<TryKey>& keys) {
    const std::int64_t now = m_now();
    for (const TryKey& key : keys) {
        Tries& tries = m_tries[key];
        ++tries.wrong;
        tries.last = now;
    }
}

bool LoginThrottle::try_now(const TryKey& key) {
    const std::lock_guard guard(m_lock);
    if (ready_at(key) > m_now()) {
        return false;
    }
    count_try({key});
    return true;
}

std::optional<LoginThrottle::Proof> LoginThrottle::take_turn(const Caller& caller, const std::vector<TryKey>& keys,
                                                             const Sleeper& sleep) {
    std::int64_t deadline = 0;
    std::optional<Waiters::iterator> waiter;
    // Made before anything is counted, so that a lack of memory counts nothing.
    const std::vector<WaitKey> waitKeys = wait_keys(caller);
    {
        const std::lock_guard guard(m_lock);
        const std::int64_t now = m_now();
        forget_quiet(now);
        // The wait is fixed on arrival, so that others who arrive later never push it back. The try is counted before
        // the check, so that proofs that come together wait for each other's.
        deadline = std::min(ready_at(caller, keys), now + m_timing.longestWait.count());
        if (deadline <= now) {
            count_try(keys);
            return std::nullopt;
        }
        if (!may_wait(caller)) {
            return Proof::Busy;
        }
        count_in(waitKeys);
        if (caller.knownPlace.empty()) {
            try {
                waiter = m_waiters.insert(m_waiters.end(), {caller, waitKeys, false});
            } catch (...) {
                count_out(waitKeys);
                throw;
            }
        }
    }
    bool stayed = true;
    try {
        for (std::int64_t left = deadline - m_now(); stayed && left > 0; left = deadline - m_now()) {
            stayed = sleep(std::chrono::milliseconds(left));
        }
    } catch (...) {
        const std::lock_guard guard(m_lock);
        leave(waiter, waitKeys);
        throw;
    }
    const std::lock_guard guard(m_lock);
    if (leave(waiter, waitKeys)) {
        // Its place went to a proof that had guessed less; it was counted out then.
        return stayed ? Proof::Busy : Proof::Gone;
    }
    if (!stayed) {
        return Proof::Gone;
    }
    count_try(keys);
    return std::nullopt;
}

LoginThrottle::VoucherTries LoginThrottle::try_vouchers(const Passwords& found,
                                                        const std::function<bool(const Sjis& password)>& proves) {
    VoucherTries vouchers;
    for (const Voucher& each : found.vouchers ? found.vouchers() : std::vector<Voucher>()) {
        const TryKey key = ByVoucher{each.key};
        if (!try_now(key)) {
            continue;
        }
        vouchers.tried.push_back(key);
        // Every voucher that may be tried is, so that the time taken tells nothing.
        if (proves(each.password) && !vouchers.proof) {
            vouchers.proof = key;
        }
    }
    return vouchers;
}

void LoginThrottle::untry(const VoucherTries& vouchers) {
    const std::lock_guard guard(m_lock);
    for (const TryKey& key : vouchers.tried) {
        if (const auto other = m_tries.find(key);
            key != vouchers.proof && other != m_tries.end() && --other->second.wrong <= 0) {
            m_tries.erase(other);
        }
    }
}

void LoginThrottle::proved(const Caller& caller, const std::vector<TryKey>& keys,
                           const std::optional<TryKey>& voucher) {
    const std::lock_guard guard(m_lock);
    // The member's count from unknown places is the guessers' too: a right proof takes back only its own try there.
    // Their next wait still runs from it, so that a right proof opens no window for a guess.
    for (const TryKey& key : keys) {
        if (const auto found = m_tries.find(key); found != m_tries.end() && --found->second.wrong <= 0) {
            m_tries.erase(found);
        }
    }
    for (const TryKey& key : own_keys(caller)) {
        m_tries.erase(key);
    }
    if (voucher) {
        m_tries.erase(*voucher);
        return;
    }
    for (const SpreadKey& key : spread_keys(caller)) {
        if (const auto spread = m_spread.find(key); spread != m_spread.end()) {
            spread->second.erase(caller.member);
        }
    }
}

void LoginThrottle::guessed_wrong(const Caller& caller) {
    if (!caller.knownPlace.empty()) {
        return;
    }
    const std::lock_guard guard(m_lock);
    for (const SpreadKey& key : spread_keys(caller)) {
        m_spread[key][caller.member] = m_now();
    }
}

LoginThrottle::Proof LoginThrottle::check(const Caller& caller, const std::function<Passwords()>& passwords,
                                          const std::function<bool(const Sjis& password)>& proves,
                                          const Sleeper& sleep) {
    const std::vector<TryKey> keys = try_keys(caller);
    if (const std::optional<Proof> unchecked = take_turn(caller, keys, sleep)) {
        return *unchecked;
    }
    const Passwords found = passwords();
    if (proves(found.own)) {
        proved(caller, keys, std::nullopt);
        return Proof::Own;
    }
    const VoucherTries vouchers = try_vouchers(found, proves);
    if (!vouchers.proof) {
        guessed_wrong(caller);
        return Proof::Wrong;
    }
    proved(caller, keys, vouchers.proof);
    untry(vouchers);
    return Proof::Vouched;
}

}  // namespace kuralim::server
