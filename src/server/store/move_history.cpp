#include "server/store/move_history.h"

#include <functional>
#include <utility>

namespace kuralim::server {

std::vector<Sjis> move_history::take_news(uint32_t userId, uint64_t until) {
    const uint64_t told = std::exchange(m_toldUntil[userId], m_sequence);
    std::map<uint64_t, Sjis, std::greater<>> newestFirst;
    for (const auto& [parent, move] : m_moves) {
        if (move.sequence > told && move.sequence <= until) {
            newestFirst.emplace(move.sequence, move.text);
        }
    }
    std::vector<Sjis> news;
    news.reserve(newestFirst.size());
    for (auto& [sequence, text] : newestFirst) {
        news.push_back(std::move(text));
    }
    return news;
}

}  // namespace kuralim::server
