#include "server/core/session.h"
#include "server/services/boards/board_service.h"
#include "server/services/note_reply.h"

namespace kuralim::server {
namespace {

/// The number in the second argument, a FILE value such as B0000012.
std::int32_t post_number(const Command& command) {
    constexpr std::size_t kDigits = 7;
    return static_cast<std::int32_t>(get_digits(command.word(2).Mid(1, kDigits)));
}

bool may_change(const session& client, const board_record& board) {
    return board.editMode == 0 || client.is_teacher();
}

/// How a new post goes on to the Internet: to its board's list, or as the reply to a mail.
std::optional<SpoolKind> spool_kind(const Server& server, const board_record& board, const TaggedRecord& record) {
    if (server.config.internetAccessMode == 0) {
        return std::nullopt;
    }
    if (!board.mailList.empty()) {
        return SpoolKind::BoardPost;
    }
    return record.HasTag("TOXI") ? std::optional(SpoolKind::Mail) : std::nullopt;
}

Status store_post(session& client, Boards& boards, board_record& board, TaggedRecord record, const NoteWriter& note,
                  const std::function<void()>& meanwhile) {
    Server& server = client.server;
    drop_claimed_author(record);
    record.Remove("FRMX");
    if (client.build_note_header(record)->teacher) {
        record["TCHR"] = "1";
    }
    if (!record.HasTag("ENV ")) {
        record["ENV "] = Sjis::Number(board.environment);
    }
    const std::optional<SpoolKind> kind = spool_kind(server, board, record);
    if (kind == SpoolKind::BoardPost) {
        record["TOXI"] = board.mailList;
    }
    const Result<std::int32_t> number = boards.add_post(
        board, Format("%06lu", client.user().id), record, note,
        [&](std::int32_t given) { record["MSGI"] = boards.message_id(board, given, record); }, meanwhile);
    if (!number) {
        return number.Error();
    }

    const Sjis& title = record.Get("TITL");
    if (kind == SpoolKind::BoardPost) {
        server.event(EventKind::Board, "\"BBS\",\"SEND\",,\"%s\",%d,\"%s\",\"%s\"", board.name, *number,
                     record.Get("MSGI"), title);
    } else {
        server.event(EventKind::Board, "\"BBS\",\"SEND\",,\"%s\",%d,,\"%s\"", board.name, *number, title);
    }
    if (kind == SpoolKind::Mail) {
        server.event(EventKind::Mail, "\"IMAIL\",\"SEND\",,\"%s\",\"%s\"", record.Get("TOXI"), title);
    }
    if (kind) {
        const Path& root = server.config.networkPath;
        boards.spool().send(*kind, record, copied_shared_note(root, root / Boards::note_path(board, *number))).Ignore();
    }
    return {};
}

void bbssend(session& client, const Command& command, Boards& boards) {
    board_record* board = BoardView(client, boards).find_listed(command.word(1));
    if (!board || !may_change(client, *board)) {
        client.sendmsg(kReplyRefused, "NO_TOPIC");
        return;
    }
    FileReplacement upload(boards.prepared_note_folder(*board) / "UPLOAD.NTD");
    if (!upload.State()) {
        client.sendmsg(kReplyFailed, "CREATE_ERROR");
        return;
    }
    client.send_ok();
    const std::optional<Sjis> header = client.read_text();
    if (!header) {
        return;
    }
    client.server.debug(Trace::BoardSend, LogLevel::Flow, "bbssend::>>> (bbs header)");
    // The note is synced while the post waits for the writes of the board ahead of it.
    if (client.receive_file(upload, Trace::BoardSend, "bbssend", false) &&
        !store_post(client, boards, *board, client.server.parse_record(*header), uploaded_note(upload),
                    [&] { upload.Sync().Ignore(); })) {
        client.hang_up();
    }
}

void note_reading(session& client, Boards& boards, board_record& board, std::int32_t number, const PostEntry& post) {
    const bool isFirst = BoardView(client, boards).marks().AddBBSRead(board, number);
    if (isFirst) {
        boards.count_reading(board, number);
    }
    client.server.event(EventKind::Board, "\"BBS\",\"READ\",%d,\"%s\",%ld,,\"%s\"", isFirst ? 0 : 1, board.name, number,
                        client.server.parse_record(post.record).Get("TITL"));
}

void bbsreceive(session& client, const Command& command, Boards& boards, Reading reading, NoteReply form) {
    board_record* board = BoardView(client, boards).find_readable(command.word(1)).board;
    const std::int32_t number = post_number(command);
    const std::optional<PostEntry> post = board ? boards.find_post(*board, number) : std::nullopt;
    if (!post || !reply_with_note(client, Boards::note_path(*board, number), form)) {
        client.sendmsg(command.code + kReplyFailed, "NO_BBS");
    } else {
        client.server.debug(Trace::BoardReceive, LogLevel::Flow, "bbsreceive::<<< '%s'",
                            Boards::note_path(*board, number));
    }
    // Counted once the pupil has the note, in the next write of the board's file: neither the pupil nor the pupil's
    // next command waits for it.
    if (post && reading == Reading::Marked) {
        client.connection().flush();
        note_reading(client, boards, *board, number, *post);
    }
}

void bbs_delete(session& client, const Command& command, Boards& boards) {
    const board_list_entry entry = BoardView(client, boards).find_readable(command.word(1));
    const std::int32_t number = post_number(command);
    const std::optional<PostEntry> post = entry.board ? boards.find_post(*entry.board, number) : std::nullopt;
    const bool isAllowed = post && may_change(client, *entry.board) &&
                           (client.is_teacher() || entry.isOwner || is_author(client.user(), *post));
    const bool isForAllSchools = client.is_teacher() && command.word(3).StartsWith("1");
    if (!isAllowed || !boards.remove_post(*entry.board, number,
                                          isForAllSchools ? RemovalNotice::AnyPost : RemovalNotice::OwnSchoolsPost)) {
        client.sendmsg(command.code + kReplyFailed, "NO");
        return;
    }
    client.send_ok();
    client.server.event(EventKind::Board, "\"BBS\",\"Delete\",\"%s\\DEL%07d\"", entry.board->shortName, number);
}

void bbs_shiori(session& client, const Command& command, Boards& boards) {
    const BoardView view(client, boards);
    const board_record* board = view.find_readable(command.word(1)).board;
    if (!board) {
        client.sendmsg(kReplyRefused, "NO_TOPIC");
        return;
    }
    const std::int32_t number = post_number(command);
    const Result<bool> isSet = view.marks().toggle_bookmark(*board, number);
    if (!isSet) {
        client.sendmsg(command.code + kReplyFailed, "NO");
        return;
    }
    client.send_ok();
    client.server.event(EventKind::Board, "\"BBS\",\"Shiori\",\"%s\",\"%s\",%d", board->shortName,
                        Boards::post_name(number), *isSet);
}

/// Puts a sticker on or takes it off; number 0 takes all off. Gives whether one was put on.
bool toggle_sticker(TaggedRecord& record, int sticker) {
    const bool putOn = sticker > 0 && !record.HasTag(Format("EGG%d", sticker));
    for (int n = 1; n <= kStickerCount; ++n) {
        if (sticker <= 0 || n == sticker) {
            record.Remove(Format("EGG%d", n));
        }
    }
    if (putOn) {
        record[Format("EGG%d", sticker)] = "1";
    }
    return putOn;
}

void bbs_egg(session& client, const Command& command, Boards& boards) {
    board_record* board = BoardView(client, boards).find_readable(command.word(1)).board;
    if (!board) {
        client.sendmsg(kReplyRefused, "NO_TOPIC");
        return;
    }
    const std::int32_t number = post_number(command);
    const int sticker = command.number(3);
    bool isOn = false;
    const auto toggle = [&](PostEntry& post) {
        TaggedRecord record = client.server.parse_record(post.record);
        isOn = toggle_sticker(record, sticker);
        const std::optional<Sjis> text = client.server.build_record(record, kMaxFramePayload - 1);
        post.record = text.value_or(post.record);
        return text.has_value();
    };
    if (sticker > kStickerCount || !boards.change_post(*board, number, toggle)) {
        client.sendmsg(command.code + kReplyFailed, "NO");
        return;
    }
    client.send_ok();
    client.server.event(EventKind::Board, "\"BBS\",\"Egg\",\"%s\\%s\"  Egg%d=%d", board->shortName, PostKey(number),
                        sticker, isOn);
}

}  // namespace

void add_post_commands(CommandTable& table, Boards& boards) {
    const auto shared = std::ref(boards);
    table.add(CommandCode::BbsSend, with_options(bbssend, shared));
    table.add(CommandCode::BbsReceive, with_options(bbsreceive, shared, Reading::Marked, NoteReply::Contents));
    table.add(CommandCode::BbsReceiveNew, with_options(bbsreceive, shared, Reading::Marked, NoteReply::Path));
    table.add(CommandCode::BbsReceiveCopy, with_options(bbsreceive, shared, Reading::Unmarked, NoteReply::Contents));
    table.add(CommandCode::BbsReceiveCopyPath, with_options(bbsreceive, shared, Reading::Unmarked, NoteReply::Path));
    table.add(CommandCode::BbsDelete, with_options(bbs_delete, shared));
    table.add(CommandCode::BbsShiori, with_options(bbs_shiori, shared));
    table.add(CommandCode::BbsEgg, with_options(bbs_egg, shared));
}

}  // namespace kuralim::server
