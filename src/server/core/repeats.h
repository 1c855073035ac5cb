#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>

#include "base/sjis.h"

namespace kuralim::server {

/// Lets the same thing through once in each window and counts what it holds back, so that a caller who repeats a
/// refused command cannot fill the disk with log records. Safe from any thread.
class RepeatFolder {
public:
    explicit RepeatFolder(std::chrono::seconds window) : m_window(window.count()) {}

    /// How many times `key` came since it was last let through, this time included; nothing while it is held back.
    std::optional<std::uint32_t> pass(const Sjis& key, std::time_t now);

private:
    struct Seen {
        std::time_t passed = 0;
        std::uint32_t heldBack = 0;
    };

    const std::time_t m_window;
    std::mutex m_lock;
    std::map<Sjis, Seen> m_seen;  ///< Guarded by m_lock.
};

}  // namespace kuralim::server
