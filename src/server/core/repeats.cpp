#include "server/core/repeats.h"

#include <algorithm>

namespace kuralim::server {

std::optional<std::uint32_t> RepeatFolder::pass(const Sjis& kind, const Sjis& who, std::time_t now) {
    const std::lock_guard guard(m_lock);
    std::pair<Sjis, Sjis> key{kind, who};
    auto found = m_seen.find(key);
    if (found == m_seen.end() && m_seen.size() >= m_kept) {
        sweep(now);
        if (m_seen.size() >= m_kept) {
            const auto [crowd, isNew] = m_crowds.try_emplace(kind);
            return pass(crowd->second, isNew, now);
        }
    }
    const bool isNew = found == m_seen.end();
    if (isNew) {
        found = m_seen.emplace(std::move(key), Seen()).first;
    }
    return pass(found->second, isNew, now);
}

void RepeatFolder::sweep(std::time_t now) {
    // A clock set back may have put every entry's window ahead of it.
    if (now >= m_swept && now < m_nextSweep) {
        return;
    }
    std::erase_if(m_seen, [&](const auto& entry) { return !is_held(entry.second, now); });
    std::time_t oldest = now;
    for (const auto& [key, seen] : m_seen) {
        oldest = std::min(oldest, seen.passed);
    }
    m_swept = now;
    m_nextSweep = oldest + m_window;
}

std::optional<std::uint32_t> RepeatFolder::pass(Seen& seen, bool isNew, std::time_t now) const {
    if (!isNew && is_held(seen, now)) {
        ++seen.heldBack;
        return std::nullopt;
    }
    const std::uint32_t count = seen.heldBack + 1;
    seen = {now, 0};
    return count;
}

}  // namespace kuralim::server
