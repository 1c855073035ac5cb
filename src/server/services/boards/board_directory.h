#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "formats/board_files.h"
#include "server/core/range_list.h"
#include "server/core/server.h"
#include "server/services/boards/message_ids.h"
#include "server/services/boards/post_census.h"
#include "server/services/boards/post_listing.h"

namespace kuralim::server {

inline constexpr int kStickerCount = 6;

/// A sticker that readers can put on a post.
struct Sticker {
    std::int32_t kind = 0;  ///< 1 to 4; 0 for an unused one.
    std::int32_t picture = 0;
    Sjis tips;
};

struct board_record {
    Sjis shortName;  ///< Names its files.
    Sjis name;       ///< Names it in commands.
    Sjis section;    ///< Of BBS.INI.
    Sjis mailList;   ///< Empty for a board that stays inside the school.
    std::array<Sticker, kStickerCount> stickers;
    std::int32_t mode = 0;      ///< Below 0 the board is in no member's list.
    std::int32_t editMode = 0;  ///< Other than 0, only teachers post and remove.
    std::int32_t classCode = 0;
    std::int32_t environment = 0;
    range_list owners;
    range_list members;

    /// Whether other schools are told of its comment and of removed posts.
    bool announces_changes() const { return !mailList.empty() && environment == 1; }

    /// Keeps the board's file and its index in step. One for each board, so that a class's posts never wait for the
    /// writing of 全校. Taken before the lock below.
    std::mutex file_lock;
    /// The contents of the board's file, as their identity and revision, that the posts were last made to agree with.
    /// Guarded by `file_lock`, which every change of the posts holds.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> agreesWith;
    mutable std::mutex lock;  ///< Guards the members below, and is never held over input or output.
    Sjis comment;
    /// Told of every change to the posts; encoded by whoever lists the board.
    mutable PostListing listing;

    /// The live posts by number. They change only through the three calls below, which keep the listing, the census
    /// and the message ids in step: a change that missed them would go on being sent and counted. A throw midway,
    /// short of memory, would leave them out of step for good, so it ends the server instead.
    const std::map<std::int32_t, PostEntry>& posts() const { return m_posts; }
    /// A post comes or changes.
    void put_post(std::int32_t number, PostEntry post) noexcept;
    void drop_post(std::int32_t number) noexcept;
    /// All posts as a file holds them.
    void load_posts(std::map<std::int32_t, PostEntry> posts) noexcept;

    /// The highest number of a post held since the board was loaded, which may be beyond the file's End when another
    /// program put the post there.
    std::int32_t highest_number() const { return m_highest; }
    const PostCensus& census() const { return m_census; }
    /// The lowest numbered post whose record has the message id.
    std::optional<std::int32_t> post_with_id(const Sjis& messageId) const {
        return m_messageIds.find(m_posts, messageId);
    }

private:
    std::map<std::int32_t, PostEntry> m_posts;
    std::int32_t m_highest = 0;
    PostCensus m_census;
    mutable MessageIds m_messageIds;
};

inline bool is_author(const user_record& user, const PostEntry& post) {
    return static_cast<std::uint32_t>(post.author.ToInt()) == user.id && post.author != kInternetAuthor;
}

struct board_list_entry {
    board_record* board = nullptr;
    bool isOwner = false;
};

using BoardList = std::vector<board_list_entry>;

/// The boards of BBS.INI and who sees them. Changes only while the school is loaded, so it needs no lock.
class BoardDirectory {
public:
    /// Gives the boards whose settings an administrator has just changed.
    std::vector<board_record*> load(Server& server);

    /// In the order of the groups. Only teachers see them all, and they own every board.
    BoardList all() const;
    BoardList boards_of(const user_record& user) const;
    /// What a teacher sees while in charge of a class or a grade.
    BoardList class_boards(std::int32_t classValue) const;

    /// The first board that fits, or null.
    board_record* find(const std::function<bool(const board_record&)>& fits) const;
    board_record* whole_school_board() const;

private:
    std::vector<std::unique_ptr<board_record>> m_boards;
    Sjis m_wholeSchoolName;
};

}  // namespace kuralim::server
