#include <climits>

#include "server/core/session.h"
#include "server/services/boards/board_service.h"

namespace kuralim::server {
namespace {

/// Stands for the unread posts of all boards.
constexpr char kNewPosts[] = "新しい掲示";

/// All posts, or those that the user may remove.
enum class Scope { All, Removable };

enum class ListForm { LinesWithSummary, Lines, Records, RecordsWithStickers };

struct BoardRow {
    const board_record* board = nullptr;
    std::int32_t posts = 0;
    std::int32_t unread = 0;
};

Sjis flag(std::int32_t value) {
    return value != 0 ? Sjis("1") : Sjis("0");
}

void put_stickers(TaggedRecord& record, const board_record& board, Scope scope) {
    constexpr std::int32_t kLastKindWithoutColor = 2;
    int n = 0;
    for (const Sticker& sticker : board.stickers) {
        ++n;
        if (sticker.kind == 0) {
            continue;
        }
        record[Format("EG%dN", n)] = Sjis::Number(sticker.kind);
        record[Format("EG%dT", n)] = sticker.tips;
        if (scope == Scope::All) {
            record[Format("EG%dP", n)] = Sjis::Number(sticker.picture);
        }
        if (scope == Scope::Removable || sticker.kind > kLastKindWithoutColor) {
            record[Format("EG%dC", n)] = "0";
        }
    }
}

TaggedRecord board_as_record(const BoardRow& row) {
    const board_record& board = *row.board;
    const std::lock_guard guard(board.lock);
    return {{"NAME", board.name},
            {"MODE", flag(board.mode)},
            {"EDIT", flag(board.editMode)},
            {"TYPE", Sjis::Number(board.environment)},
            {"CONT", Sjis::Number(row.posts)},
            {"NCNT", Sjis::Number(row.unread)},
            {"EXPL", board.comment}};
}

void send_board_line(session& client, const BoardRow& row) {
    const board_record& board = *row.board;
    const Sjis line = Format("%s %s %s %d %d %d", board.name, flag(board.mode), flag(board.editMode), board.environment,
                             row.posts, row.unread);
    client.server.debug(Trace::BoardList, LogLevel::Flow, "bbslist::<<< '%s'", line);
    client.writedata(line + '\n');
}

void bbslist(session& client, const Command& /*command*/, const Boards& boards, Scope scope, ListForm form) {
    const BoardView view(client, boards);
    std::vector<BoardRow> rows;
    std::int32_t total = 0;
    for (const board_list_entry& entry : view.listed()) {
        const PostCounts all = view.marks().bbs_count_unread(*entry.board);
        const PostCounts inScope =
            scope == Scope::All ? all : view.marks().bbs_count_deletable(*entry.board, client.user());
        rows.push_back({entry.board, inScope.posts, all.unread});
        total += inScope.unread;
    }

    client.send_ok();
    if (form == ListForm::LinesWithSummary) {
        const Sjis summary = Format("%s 0 0 0 %d %d", kNewPosts, total, total);
        client.writedata(scope == Scope::All ? summary + '\n' : summary);
    }
    const Sjis lastRead = client.context().Get("BBS", "LastRead");
    for (const BoardRow& row : rows) {
        if (form == ListForm::LinesWithSummary || form == ListForm::Lines) {
            send_board_line(client, row);
            continue;
        }
        TaggedRecord record = board_as_record(row);
        if (scope == Scope::All && row.board->shortName == lastRead) {
            record["MARK"] = "1";
        }
        if (form == ListForm::RecordsWithStickers) {
            put_stickers(record, *row.board, scope);
        }
        client.write_record(record);
    }
    client.SendEOF();
}

/// Posts encoded under one hold of the board's lock, so that a board's first listing does not keep its readers waiting.
constexpr std::size_t kPostsPerHold = 512;

std::optional<Sjis> listed_record(Server& server, const board_record& board, const PostEntry& post, bool isBookmarked) {
    TaggedRecord record = server.parse_record(post.record);
    record["CNT1"] = Sjis::Number(post.readCount);
    record["BBS "] = board.name;
    if (isBookmarked) {
        record["MARK"] = "1";
    }
    return server.build_record(record, kMaxFramePayload - 1);
}

bool is_by(const user_record& user, const ListedPost& post) {
    return post.author == user.id;
}

/// Sends the posts numbered `from` or more from the board's listing, which a stalled client holds no lock over.
void send_posts(session& client, const board_record& board, const board_marks& marks, std::int32_t from,
                const std::function<bool(const ListedPost&)>& isWanted) {
    Server& server = client.server;
    const PostListing::Encoder encoder = [&](const PostEntry& post) {
        return listed_record(server, board, post, false);
    };
    PostListing::Chunks chunks;
    std::map<std::int32_t, PostEntry> bookmarked;
    for (bool isCurrent = false; !isCurrent;) {
        const std::lock_guard guard(board.lock);
        isCurrent = board.listing.encode(board.posts(), encoder, from, kPostsPerHold);
        if (isCurrent) {
            chunks = board.listing.chunks(from);
            for (auto number = marks.bookmarks.lower_bound(from); number != marks.bookmarks.end(); ++number) {
                if (const auto post = board.posts().find(*number); post != board.posts().end()) {
                    bookmarked.emplace(*post);
                }
            }
        }
    }
    std::string payload;
    for (const std::shared_ptr<const ListedChunk>& chunk : chunks) {
        for (const ListedPost& post : chunk->posts) {
            if (post.number < from || !isWanted(post)) {
                continue;
            }
            const char mark = marks.read.contains(post.number) ? ' ' : '*';
            if (const auto found = bookmarked.find(post.number); found != bookmarked.end()) {
                if (const std::optional<Sjis> text = listed_record(server, board, found->second, true)) {
                    client.writedata(Sjis::Repeat(mark, 1) + *text);
                }
            } else if (post.fits) {
                payload.assign(1, mark).append(chunk->text, post.offset, post.size);
                client.connection().writedata(AsBytes(payload), false);
            }
        }
    }
}

void send_new_posts(session& client, const BoardView& view, Scope scope) {
    client.send_ok();
    for (const board_list_entry& entry : view.listed()) {
        const board_marks& marks = view.marks().of(*entry.board);
        send_posts(client, *entry.board, marks, INT32_MIN, [&](const ListedPost& post) {
            return !marks.read.contains(post.number) &&
                   (scope == Scope::All || entry.isOwner || is_by(client.user(), post));
        });
    }
    client.SendEOF();
}

void remember_board(const session& client, const board_record* board) {
    client.context().Set("BBS", "LastRead", board ? board->shortName : Sjis()).Ignore();
}

void bbs_topic(session& client, const Command& command, const Boards& boards, Scope scope) {
    const BoardView view(client, boards);
    const Sjis name = command.word(1);
    if (name == kNewPosts) {
        send_new_posts(client, view, scope);
        return;
    }
    const board_record* board = view.find_readable(name).board;
    remember_board(client, board);
    if (!view.is_listed(board)) {
        client.sendmsg(kReplyRefused, "NO_TOPIC");
        return;
    }
    const std::int32_t after = command.number(2);
    client.send_ok();
    if (after < INT32_MAX) {
        send_posts(client, *board, view.marks().of(*board), after + 1, [&](const ListedPost& post) {
            return scope == Scope::All || client.is_teacher() || is_by(client.user(), post);
        });
    }
    client.SendEOF();
}

/// Clients compare the reply with the last one to learn whether their list of posts is current.
void bbs_update(session& client, const Command& command, const Boards& boards) {
    const BoardView view(client, boards);
    const board_record* board = view.find_readable(command.word(1)).board;
    if (!view.is_listed(board)) {
        client.sendmsg(kReplyRefused, "NO_BBS");
        return;
    }
    remember_board(client, board);
    client.reply_ok_text(boards.update_stamp(*board),
                         static_cast<std::uint32_t>(view.marks().bbs_count_unread(*board).posts));
}

}  // namespace

void add_board_list_commands(CommandTable& table, Boards& boards) {
    const auto shared = std::cref(boards);
    table.add(CommandCode::BbsList, with_options(bbslist, shared, Scope::All, ListForm::LinesWithSummary));
    table.add(CommandCode::BbsListLines, with_options(bbslist, shared, Scope::All, ListForm::Lines));
    table.add(CommandCode::BbsListRecords, with_options(bbslist, shared, Scope::All, ListForm::Records));
    table.add(CommandCode::BbsListWithStickers,
              with_options(bbslist, shared, Scope::All, ListForm::RecordsWithStickers));
    table.add(CommandCode::BbsDelList, with_options(bbslist, shared, Scope::Removable, ListForm::LinesWithSummary));
    table.add(CommandCode::BbsDelListLines, with_options(bbslist, shared, Scope::Removable, ListForm::Lines));
    table.add(CommandCode::BbsDelListRecords, with_options(bbslist, shared, Scope::Removable, ListForm::Records));
    table.add(CommandCode::BbsDelListWithStickers,
              with_options(bbslist, shared, Scope::Removable, ListForm::RecordsWithStickers));
    table.add(CommandCode::BbsTopic, with_options(bbs_topic, shared, Scope::All));
    table.add(CommandCode::BbsDelTopic, with_options(bbs_topic, shared, Scope::Removable));
    table.add(CommandCode::BbsUpdate, with_options(bbs_update, shared));
}

}  // namespace kuralim::server
