#pragma once

#include "client/boards/board/boards.h"
#include "client/shell/lists/row_list.h"

namespace kuralim::client {

/// One row for each post, with its FILE as id. A reply is indented and sorts with the post that began its thread.
std::vector<Row> PostRows(const std::vector<Post>& posts, const Board& board, const Session& session,
                          bool withStickers);
std::vector<Sjis> PostSortKeys(const std::vector<Row>& rows, int column);

Sjis PostTitle(const CTagRecord& post);
int StickerOf(const CTagRecord& post);

/// The list "掲示". With the seal function on, a last column shows each post's sticker and, as a tip, its meaning.
class CBoardListCtrl : public RowList {
public:
    explicit CBoardListCtrl(const ClientState& state);

    /// Keeps the order, and the selection if that post is still there.
    void ShowPosts(const PostList& posts, const Board& board);
    /// Shows an unread post as read by one more person; false when it was not unread.
    bool MarkRead(const Sjis& file);
    /// In the smallest size the stickers take the room of the read counts.
    void FitSize(SizeMode mode);

private:
    const ClientState& m_state;
};

}  // namespace kuralim::client
