#include "server/core/repeats.h"

namespace kuralim::server {

std::optional<std::uint32_t> RepeatFolder::pass(const Sjis& key, std::time_t now) {
    // Enough for every PC of a school; beyond it, what has come to the end of its window is forgotten.
    constexpr std::size_t kKept = 4096;
    const std::lock_guard guard(m_lock);
    if (m_seen.size() >= kKept) {
        std::erase_if(m_seen, [&](const auto& entry) { return now - entry.second.passed >= m_window; });
    }
    const auto [found, isNew] = m_seen.try_emplace(key);
    Seen& seen = found->second;
    if (!isNew && now >= seen.passed && now - seen.passed < m_window) {
        ++seen.heldBack;
        return std::nullopt;
    }
    const std::uint32_t count = seen.heldBack + 1;
    seen = {now, 0};
    return count;
}

}  // namespace kuralim::server
