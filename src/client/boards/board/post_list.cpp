#include "client/boards/board/post_list.h"

#include <unordered_map>
#include <unordered_set>

#include "base/format.h"
#include "client/boards/addresses/mail_address.h"
#include "client/shell/helpers/note_files.h"
#include "client/shell/lists/listed_text.h"
#include "formats/japanese_text.h"

namespace kuralim::client {
namespace {

enum PostColumn { kBookmark, kTitle, kPlace, kPerson, kDate, kReadCount, kSticker };

/// Added to each row's record: the message id of the post that began its thread.
constexpr Tag kThread = "OYMI";

struct Sender {
    Sjis place;
    Sjis name;
};

bool IsFromAfar(const CTagRecord& post, const Session& session) {
    return post.Number("ENV") > 0 && post.Get("SCLT") != session.tel;
}

Sender SenderOf(const CTagRecord& post, const Board& board, const Session& session) {
    if (board.isAnonymous) {
        return {"　　? 　　", "? ? ?"};
    }
    if (!IsFromAfar(post, session)) {
        return {ToHalfWidthKanaAll(post.Get("FRMB")), CompactName(post.Get("FRMN"))};
    }
    if (!post.Get("SCLT").empty()) {
        return {OtherSchoolPlace(post, ShortSchoolName(post.Get("SCLN"))), CompactName(post.Get("FRMN"))};
    }
    const NamedAddress sender = SplitAddress(post.Get("FRMX"));
    return {sender.address, ToHalfWidthKanaAll(sender.name)};
}

QString PictureOf(bool isFromAfar, bool isUnread) {
    return QString("boards/post_%1%2").arg(isFromAfar ? "far_" : "", isUnread ? "unread" : "read");
}

Row PostRow(const Post& post, const Board& board, const Session& session) {
    const CTagRecord& record = post.record;
    const Sender sender = SenderOf(record, board, session);
    const Sjis readCount = record.HasTag("CNT1") ? Format("%4d", record.Number("CNT1")) : Sjis();
    return {
        .id = record.Get("FILE"),
        .cells = {{},
                  PostTitle(record),
                  sender.place,
                  sender.name,
                  WithoutCentury(ListedTime(record.Get("DATE"))),
                  readCount},
        .picture = PictureOf(IsFromAfar(record, session), post.isUnread),
        .record = record,
        .checked = record.Number("MARK") != 0,
    };
}

Sjis ThreadKey(const Row& first, int column, bool isBookmarked) {
    switch (column) {
    case kBookmark: return Sjis::Number(isBookmarked);
    case kTitle: return WithoutReplyMark(first.Cell(kTitle)).Fitted(100);
    case kDate: return first.record.Get("DATE").Fitted(20);
    case kReadCount: return Format("%05d", first.Cell(kReadCount).ToInt());
    default: return first.Cell(column).Fitted(128);
    }
}

}  // namespace

Sjis PostTitle(const CTagRecord& post) {
    return post.Get("TITL").Left(kMaxTitleBytes);
}

int StickerOf(const CTagRecord& post) {
    for (int sticker = kFirstSticker; sticker <= kLastSticker; ++sticker) {
        if (const Tag tag = Format("EGG%d", sticker); post.HasTag(tag)) {
            return post.Get(tag) == "0" ? kNoSticker : sticker;
        }
    }
    return kNoSticker;
}

std::vector<Row> PostRows(const std::vector<Post>& posts, const Board& board, const Session& session,
                          bool withStickers) {
    std::vector<Row> rows;
    rows.reserve(posts.size());
    // Holds only the posts before the current one, so references cannot form a ring.
    std::unordered_map<Sjis, Sjis> threadOfMessage;
    for (const Post& post : posts) {
        Row row = PostRow(post, board, session);
        const Sjis id = post.record.Get("MSGI").empty() ? Sjis::Number(std::ssize(rows)) : post.record.Get("MSGI");
        Sjis thread = id;
        if (const auto answered = threadOfMessage.find(post.record.Get("IRPY")); answered != threadOfMessage.end()) {
            thread = answered->second;
            row.cells[kTitle] = "　" + row.cells[kTitle];
        }
        threadOfMessage.try_emplace(id, thread);
        row.record.Set(kThread, thread);
        if (const int sticker = withStickers ? StickerOf(post.record) : kNoSticker; sticker != kNoSticker) {
            row.badge = StickerPicture(sticker);
            row.badgeTip = board.stickerTexts[sticker - 1];
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<Sjis> PostSortKeys(const std::vector<Row>& rows, int column) {
    std::unordered_set<Sjis> bookmarkedThreads;
    for (const Row& row : rows) {
        if (row.checked.value_or(false)) {
            bookmarkedThreads.insert(row.record.Get(kThread));
        }
    }
    std::unordered_map<Sjis, Sjis> keyOfThread;
    std::vector<Sjis> keys;
    keys.reserve(rows.size());
    for (const Row& row : rows) {
        if (column == kSticker) {
            keys.push_back(Sjis::Number(kLastSticker - StickerOf(row.record)));
            continue;
        }
        const Sjis& thread = row.record.Get(kThread);
        const auto [key, isFirst] = keyOfThread.try_emplace(thread);
        if (isFirst) {
            key->second = ThreadKey(row, column, bookmarkedThreads.contains(thread)) + thread;
        }
        keys.push_back(key->second);
    }
    return keys;
}

CBoardListCtrl::CBoardListCtrl(const ClientState& state) : RowList("掲示"), m_state(state) {
    std::vector<Column> columns = {
        {.sample = "ああ0"},
        {.heading = "題名", .share = 13},
        {.heading = "どこの", .share = 6},
        {.heading = "だれから", .share = 6},
        {.heading = "年 月 日 時 分", .sample = "00.00.00 00:00"},
        {.heading = "見た", .sample = "見た", .alignment = Qt::AlignRight},
    };
    if (state.settings.config.sealFunction) {
        columns.push_back({.sample = "あ"});
    }
    SetColumns(std::move(columns));
    SetSorting(PostSortKeys, {.column = kDate, .descending = {kBookmark, kDate, kReadCount}});
}

void CBoardListCtrl::ShowPosts(const PostList& posts, const Board& board) {
    if (posts) {
        Reload(PostRows(*posts, board, m_state.session, m_state.settings.config.sealFunction), "◆掲示はありません。");
    } else {
        SetRows({});
    }
}

bool CBoardListCtrl::MarkRead(const Sjis& file) {
    bool wasUnread = false;
    Change(file, [&](Row& row) {
        const QString readPicture = PictureOf(IsFromAfar(row.record, m_state.session), false);
        wasUnread = std::exchange(row.picture, readPicture) != readPicture;
        if (wasUnread) {
            row.cells[kReadCount] = Format("%4d", row.cells[kReadCount].ToInt() + 1);
        }
    });
    return wasUnread;
}

void CBoardListCtrl::FitSize(SizeMode mode) {
    ShowColumn(kReadCount, mode != SizeMode::Small || !m_state.settings.config.sealFunction);
}

}  // namespace kuralim::client
