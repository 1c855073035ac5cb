#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "formats/board_files.h"

namespace kuralim::server {

/// The numbers of a board's posts, also by author, and the posts that came and went lately, so that a reader's counts
/// follow the board's changes instead of walking all its posts after each of them.
///
/// Guarded by the board's lock.
class PostCensus {
public:
    /// A post that came (`sign` 1) or went (-1).
    struct Change {
        std::uint64_t stamp = 0;
        std::int32_t number = 0;
        std::optional<std::uint32_t> author;
        int sign = 0;
    };

    /// Starts again from these posts: no reader's counts carry over.
    void reset(const std::map<std::int32_t, PostEntry>& posts);
    void came(std::int32_t number, std::optional<std::uint32_t> author);
    void went(std::int32_t number, std::optional<std::uint32_t> author);

    /// Names the posts as they are now; it never names another set of posts, of this board or of any other.
    std::uint64_t stamp() const { return m_stamp; }
    /// The changes after `stamp`, oldest first; none when some of them are no longer kept, or when `stamp` is older
    /// than this census, such as one of the board that a reload replaced.
    std::optional<std::span<const Change>> since(std::uint64_t stamp) const;

    /// In ascending order.
    const std::vector<std::int32_t>& numbers() const { return m_numbers; }
    /// Those of posts by `author`, in ascending order.
    const std::vector<std::int32_t>& numbers_by(std::uint32_t author) const;

private:
    /// Changes kept; a reader further behind counts afresh.
    static constexpr std::size_t kKeptChanges = 1024;

    static std::uint64_t next_stamp();
    void note(std::int32_t number, std::optional<std::uint32_t> author, int sign);

    std::uint64_t m_stamp = next_stamp();
    /// The stamp after which every change is kept.
    std::uint64_t m_keptAfter = m_stamp;
    std::vector<Change> m_changes;
    std::vector<std::int32_t> m_numbers;
    std::map<std::uint32_t, std::vector<std::int32_t>> m_numbersBy;
};

}  // namespace kuralim::server
