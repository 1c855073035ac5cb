#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/sjis.h"

namespace kuralim::server {

/// The latest move of each card of an information map, and how far each user has been told. In memory only.
class move_history {
public:
    /// Supersedes the earlier move of that parent.
    void add(int parent, Sjis text) { m_moves[parent] = {++m_sequence, std::move(text)}; }

    /// Marks the moment before a user's own moves are added.
    uint64_t now() const { return m_sequence; }

    /// The moves up to `until` that the user has not been told of, newest first. All later ones count as told.
    std::vector<Sjis> take_news(uint32_t userId, uint64_t until);

private:
    struct Move {
        uint64_t sequence = 0;
        Sjis text;
    };

    uint64_t m_sequence = 0;
    std::map<int, Move> m_moves;
    std::map<uint32_t, uint64_t> m_toldUntil;
};

}  // namespace kuralim::server
