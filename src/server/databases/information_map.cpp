#include "base/beneath.h"
#include "base/files.h"
#include "server/databases/handlers.h"

namespace kuralim::server {
namespace {

/// The settings travel in one frame.
constexpr size_t kMaxSettingsSize = 1458;

struct CardMove {
    Sjis text;
    TaggedRecord tags;
};

Path settings_file(const db2& database) {
    return database.data_folder() / "MAP.TAG";
}

std::vector<CardMove> receive_moves(session& client) {
    std::vector<CardMove> moves;
    while (const std::optional<ByteView> frame = client.connection().readdata()) {
        if (IsEndOfData(*frame)) {
            break;
        }
        // Others get the text as it always came; the record itself is read by its lengths.
        CardMove move{Sjis::FromField(*frame), client.server.parse_record(Sjis::FromBytes(*frame))};
        // No map has more cards than a database has parents.
        if (is_valid_entry({move.tags.Number("MAJR"), 0}) && move.tags.HasTag("MAPX") && move.tags.HasTag("MAPY") &&
            moves.size() < kMaxMajor) {
            moves.push_back(std::move(move));
        }
    }
    return moves;
}

/// Everybody drags their own cards; a manager also spreads out those that overlap.
bool may_move(const DatabaseCall& call, const TaggedRecord& entry) {
    return call.owns(entry) || call.database().group().is_manager(call.client.user());
}

/// False when the disk fails. The exchange has no refusal, so the move of somebody else's card is passed over. The
/// other clients are told of a move even when its parent does not exist.
bool store_move(DatabaseCall& call, const CardMove& move) {
    db2& database = call.database();
    const int major = move.tags.Number("MAJR");
    call.server.debug(Trace::Map, LogLevel::Detail, "db_map_write::>>> %s", move.text);
    if (TaggedRecord entry; database.find_record({major, 0}, entry) == EntryResult::Done) {
        if (!may_move(call, entry)) {
            return true;
        }
        entry["MAPX"] = move.tags.Get("MAPX");
        entry["MAPY"] = move.tags.Get("MAPY");
        if (database.set_parent_attr(entry) != StoreResult::Stored) {
            return false;
        }
        call.log_event("Move", Format(",%s,\"%s\",%s,%s", entry.Get("MAJR"), entry.Get("TITL"), entry.Get("MAPX"),
                                      entry.Get("MAPY")));
    }
    database.moves.add(major, move.text);
    return true;
}

}  // namespace

void db_mapload(DatabaseCall& call) {
    const Path path = call.database().map_picture();
    call.lock.unlock();
    const Result<File> picture = OpenBeneath(call.server.config.networkPath, path);
    if (!picture) {
        call.client.sendmsg(kReplyRefused, "NO_FILE");
        return;
    }
    call.client.send_ok();
    call.server.debug(Trace::Map, LogLevel::Detail, "db_mapload::送信開始 filename=%s fileno=%d", path,
                      picture->Number());
    call.server.debug(Trace::Map, LogLevel::Data, "<<< ...");
    call.client.send_contents(*picture);
    call.server.debug(Trace::Map, LogLevel::Detail, "db_mapload::送信終了");
}

void db_mapsave(DatabaseCall& call) {
    db2& database = call.database();
    FileReplacement picture(database.map_picture());
    if (!picture.State()) {
        call.refuse_not_stored();
        return;
    }
    call.client.send_ok();
    if (!call.receive_upload(picture, Trace::Map, "db_mapsave")) {
        return;
    }
    // An upload without contents removes the picture.
    const bool removes = picture.State() && picture.Size() == 0;
    const Status status = removes ? RemoveFile(database.map_picture()) : picture.Commit();
    if (!status && !(removes && status.IsNotFound())) {
        call.client.hang_up();
        return;
    }
    ++database.mapCounter;
    database.mark_updated();
}

void db_mapupdate(DatabaseCall& call) {
    call.client.reply_ok_count(call.database().mapCounter);
}

void db_map_write(DatabaseCall& call) {
    db2& database = call.database();
    call.client.send_ok();
    const std::vector<CardMove> moves = call.unlocked([&] { return receive_moves(call.client); });

    const uint64_t beforeOwnMoves = database.moves.now();
    const uint32_t changesBefore = database.changeCounter;
    for (const CardMove& move : moves) {
        if (!store_move(call, move)) {
            call.client.hang_up();
            return;
        }
    }
    if (database.changeCounter != changesBefore) {
        ++database.changeCounter;
    }
    const std::vector<Sjis> news = database.moves.take_news(call.client.user().id, beforeOwnMoves);
    call.lock.unlock();
    for (const Sjis& text : news) {
        call.server.debug(Trace::Map, LogLevel::Detail, "db_map_write::<<< %s", text);
        call.client.writedata(text);
    }
    call.client.SendEOF();
}

void db_maptagload(DatabaseCall& call) {
    const Bytes settings = ReadFile(settings_file(call.database()), kMaxSettingsSize).ValueOr({});
    // An empty file is as good as none: a client takes an empty frame for a dead link.
    if (settings.empty()) {
        call.client.sendmsg(kReplyRefused, "NOT_FOUND");
        return;
    }
    call.client.send_ok();
    call.client.writedata(Sjis::FromBytes(settings));
}

void db_maptagsave(DatabaseCall& call) {
    const Status saved = ReplaceFile(settings_file(call.database()), call.command.word(1));
    if (saved) {
        ++call.database().changeCounter;
    }
    call.reply_stored(saved.Ok());
}

}  // namespace kuralim::server
