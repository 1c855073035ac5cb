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

private:
    struct Tries {
        int wrong = 0;
        std::int64_t last = 0;
    };

    /// Needs m_lock.
    std::int64_t ready_at(const Sjis& key);

    const Timing m_timing;
    const TimeSource m_now;
    const Sleeper m_sleep;
    std::mutex m_lock;  ///< Guards m_tries.
    std::map<Sjis, Tries> m_tries;
};

}  // namespace kuralim::server
