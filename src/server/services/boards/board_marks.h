#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "server/services/boards/board_directory.h"

namespace kuralim::server {

/// A set of post numbers, written like "1-5,7,9-12".
class ReadRanges {
public:
    /// A range that is not one or two numbers is passed over; 0 is no post, so "0-5" reads as "1-5".
    static ReadRanges parse(const Sjis& text);
    Sjis text() const;

    bool empty() const { return m_lastOfFirst.empty(); }
    bool contains(std::int32_t number) const;
    /// How many of `sorted`, which ascend, it holds.
    std::size_t count_in(const std::vector<std::int32_t>& sorted) const;
    void add(std::int32_t first, std::int32_t last);
    void add(const ReadRanges& other);

private:
    std::map<std::int32_t, std::int32_t> m_lastOfFirst;  ///< The ranges never touch or overlap.
};

struct PostCounts {
    std::int32_t posts = 0;
    std::int32_t unread = 0;
};

/// Counts of a board's posts that follow its census from one list of the boards to the next.
struct KeptCounts {
    std::uint64_t at = 0;                 ///< The census's stamp that they are current for.
    std::optional<std::uint32_t> author;  ///< Whose posts are counted; none for all.
    PostCounts counts;
};

/// What one user has read and bookmarked on one board.
struct board_marks {
    ReadRanges read;
    std::set<std::int32_t> bookmarks;
    /// Of all posts and of the user's own. Under the board's lock they are brought up to its census, or dropped when
    /// it no longer keeps the changes they missed, before `read` changes.
    std::optional<KeptCounts> all;
    std::optional<KeptCounts> own;
};

/// A logged-in user's marks on all boards: BBS.LST and SHIORI.LST of the user's folder.
class ReaderMarks {
public:
    bool is_loaded() const { return !m_folder.empty(); }
    /// Loads the marks of `boards`. Those of the other boards in `directory` are only kept, so that a board that is
    /// hidden for a while comes back with them.
    void user_lists_load(const Path& homeFolder, const BoardList& boards, const BoardList& directory);
    /// Does nothing unless a post was newly read.
    Status save_bbs_read_list() const;

    board_marks& of(const board_record& board) { return m_marks[board.shortName]; }

    /// False when the post was read before.
    bool AddBBSRead(const board_record& board, std::int32_t number);
    /// Gives whether the post is bookmarked now.
    Result<bool> toggle_bookmark(const board_record& board, std::int32_t number);

    PostCounts bbs_count_unread(const board_record& board);
    /// Of the posts that the user may remove: a teacher any, a pupil his or her own.
    PostCounts bbs_count_deletable(const board_record& board, const user_record& user);

private:
    Path m_folder;
    std::map<Sjis, board_marks> m_marks;        ///< By short name.
    std::map<Sjis, ReadRanges> m_keptReadings;  ///< Of the boards that the user cannot see now, by short name.
    bool m_hasNewReadings = false;
    bool m_listIsUnreadable = false;
};

}  // namespace kuralim::server
