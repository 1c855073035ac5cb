#include "server/services/boards/post_census.h"

#include <algorithm>
#include <atomic>

#include "server/services/boards/post_listing.h"

namespace kuralim::server {
namespace {

void insert_sorted(std::vector<std::int32_t>& numbers, std::int32_t number) {
    // A new post has the highest number, so this seldom moves anything.
    numbers.insert(std::upper_bound(numbers.begin(), numbers.end(), number), number);
}

void erase_sorted(std::vector<std::int32_t>& numbers, std::int32_t number) {
    if (const auto found = std::lower_bound(numbers.begin(), numbers.end(), number);
        found != numbers.end() && *found == number) {
        numbers.erase(found);
    }
}

}  // namespace

std::uint64_t PostCensus::next_stamp() {
    // One sequence for all boards, so that counts kept for a board that a reload replaced are never taken as current.
    static std::atomic<std::uint64_t> last = 0;
    return ++last;
}

void PostCensus::reset(const std::map<std::int32_t, PostEntry>& posts) {
    m_stamp = m_keptAfter = next_stamp();
    m_changes.clear();
    m_numbers.clear();
    m_numbersBy.clear();
    m_numbers.reserve(posts.size());
    for (const auto& [number, post] : posts) {
        m_numbers.push_back(number);
        if (const std::optional<std::uint32_t> author = author_id(post)) {
            m_numbersBy[*author].push_back(number);
        }
    }
}

void PostCensus::came(std::int32_t number, std::optional<std::uint32_t> author) {
    insert_sorted(m_numbers, number);
    if (author) {
        insert_sorted(m_numbersBy[*author], number);
    }
    note(number, author, 1);
}

void PostCensus::went(std::int32_t number, std::optional<std::uint32_t> author) {
    erase_sorted(m_numbers, number);
    if (const auto own = author ? m_numbersBy.find(*author) : m_numbersBy.end(); own != m_numbersBy.end()) {
        erase_sorted(own->second, number);
        if (own->second.empty()) {
            m_numbersBy.erase(own);
        }
    }
    note(number, author, -1);
}

void PostCensus::note(std::int32_t number, std::optional<std::uint32_t> author, int sign) {
    m_stamp = next_stamp();
    m_changes.push_back({m_stamp, number, author, sign});
    // Dropped in halves, so that each change is moved once on average.
    if (m_changes.size() >= 2 * kKeptChanges) {
        m_keptAfter = m_changes[kKeptChanges - 1].stamp;
        m_changes.erase(m_changes.begin(), m_changes.begin() + kKeptChanges);
    }
}

std::optional<std::span<const PostCensus::Change>> PostCensus::since(std::uint64_t stamp) const {
    if (stamp < m_keptAfter || stamp > m_stamp) {
        return std::nullopt;
    }
    const auto first = std::upper_bound(m_changes.begin(), m_changes.end(), stamp,
                                        [](std::uint64_t value, const Change& change) { return value < change.stamp; });
    return std::span(first, m_changes.end());
}

const std::vector<std::int32_t>& PostCensus::numbers_by(std::uint32_t author) const {
    static const std::vector<std::int32_t> kNone;
    const auto found = m_numbersBy.find(author);
    return found == m_numbersBy.end() ? kNone : found->second;
}

}  // namespace kuralim::server
