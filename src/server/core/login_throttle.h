#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "base/sjis.h"

namespace kuralim::server {

/// Slows down the guessing of passwords. Each try is counted against its keys (the member and the caller's address);
/// once a key has `freeTries` wrong tries, each further try waits `firstWait` after the last one, twice as long for
/// each try after that, up to `longestWait`. A key is forgotten when it has been quiet for `forgetAfter`.
///
/// The waiting happens on the caller's thread and holds no lock, so only those who try the same keys wait.
class LoginThrottle {
public:
    struct Timing {
        int freeTries = 5;
        std::chrono::milliseconds firstWait{1000};
        std::chrono::milliseconds longestWait{60000};
        std::chrono::milliseconds forgetAfter{15 * 60000};
    };
    /// Milliseconds that never jump back.
    using TimeSource = std::function<std::int64_t()>;
    /// Waits for the time given; false when the server stops meanwhile.
    using Sleeper = std::function<bool(std::chrono::milliseconds)>;

    LoginThrottle(Timing timing, TimeSource now, Sleeper sleep);

    /// Waits until a try may be made for all `keys`, and counts it as a wrong one until `succeeded` says otherwise.
    /// Tries that arrive together take their turns one after the other. False when the server stops first.
    bool wait_turn(const std::vector<Sjis>& keys);
    /// The try of `wait_turn` was right: the member's key starts afresh, the others lose the try.
    void succeeded(const Sjis& memberKey, const std::vector<Sjis>& otherKeys);

    /// Someone whose own password is a right proof for the member too, and the key such tries count against.
    struct Voucher {
        Sjis key;
        Sjis password;
    };
    /// The member's own password, read once the try's turn has come, and those who may vouch for the member, read only
    /// when the member's own password was not the proof: most logins are a pupil's own, and each voucher is a file.
    struct Passwords {
        Sjis own;
        std::function<std::vector<Voucher>()> vouchers;
    };
    enum class Proof { Own, Vouched, Wrong, Stopped };
    /// Checks a proof after the turn of `keys` (the member's first, then the address's) against the member's own
    /// password, and failing that against the vouchers'. A voucher whose key is over its limit is not tried until its
    /// wait is over, and nobody waits for it: a class's typos must not hold the class, and a guess at the voucher's
    /// password meanwhile learns nothing.
    Proof check(const std::vector<Sjis>& keys, const std::function<Passwords()>& passwords,
                const std::function<bool(const Sjis& password)>& proves);

private:
    struct Tries {
        int wrong = 0;
        std::int64_t last = 0;
    };

    /// Needs m_lock.
    std::int64_t ready_at(const Sjis& key);
    /// Counts a try for `key` if one may be made now; false, counting nothing, while it must wait.
    bool try_now(const Sjis& key);

    const Timing m_timing;
    const TimeSource m_now;
    const Sleeper m_sleep;
    std::mutex m_lock;  ///< Guards m_tries.
    std::map<Sjis, Tries> m_tries;
};

}  // namespace kuralim::server
