#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "base/sjis.h"

namespace kuralim::server {

/// Lets the same thing through once in each window and counts what it holds back, so that a caller who repeats a
/// refused command cannot fill the disk with log records. Safe from any thread.
class RepeatFolder {
public:
    /// Enough for every PC of a school.
    static constexpr std::size_t kKeptCallers = 4096;

    explicit RepeatFolder(std::chrono::seconds window, std::size_t kept = kKeptCallers)
        : m_window(window.count()), m_kept(kept) {}

    /// How many times `who` came with `kind` since it was last let through, this time included; nothing while it is
    /// held back. Beyond the callers it keeps within a window, those new to a kind count as one, so that a sweep from
    /// ever new addresses holds memory and lines to a bound.
    std::optional<std::uint32_t> pass(const Sjis& kind, const Sjis& who, std::time_t now);

private:
    struct Seen {
        std::time_t passed = 0;
        std::uint32_t heldBack = 0;
    };

    bool is_held(const Seen& seen, std::time_t now) const { return now >= seen.passed && now - seen.passed < m_window; }
    /// Forgets what has come to the end of its window; not again before the oldest of the rest can have.
    void sweep(std::time_t now);
    std::optional<std::uint32_t> pass(Seen& seen, bool isNew, std::time_t now) const;

    const std::time_t m_window;
    const std::size_t m_kept;
    std::mutex m_lock;
    std::map<std::pair<Sjis, Sjis>, Seen> m_seen;  ///< Guarded by m_lock.
    std::map<Sjis, Seen> m_crowds;                 ///< Those of each kind beyond the kept; guarded by m_lock.
    std::time_t m_swept = 0;                       ///< Guarded by m_lock.
    std::time_t m_nextSweep = 0;                   ///< Guarded by m_lock.
};

}  // namespace kuralim::server
