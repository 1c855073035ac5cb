#include "server/databases/handlers.h"

namespace kuralim::server {
namespace {

/// What a replacement cannot change: which entry it is, whose it is, and whether and since when it is deleted.
constexpr Tag kProtectedTags[] = {"FILE", "MAJR", "MINR", "FRMI", "DELF", "DELT"};

enum class Attribute { Category = 1, Keywords = 2 };

Sjis event_details(const TaggedRecord& entry) {
    Sjis text = Format(",%s,%s,\"%s\",\"%s\"", entry.Get("MAJR"), entry.HasTag("MINR") ? entry.Get("MINR") : "0",
                       entry.Get("TITL"), entry.Get("CAT1"));
    for (const Tag tag : kKeywordTags) {
        if (entry.HasTag(tag)) {
            text += Format(",\"%s\"", entry.Get(tag));
        }
    }
    return text;
}

/// Says "030 OK" and reads the frame with an entry's tags.
std::optional<TaggedRecord> receive_header(DatabaseCall& call) {
    call.client.send_ok();
    const std::optional<Sjis> text = call.unlocked([&] { return call.client.read_text(); });
    if (!text) {
        return std::nullopt;
    }
    call.server.debug(Trace::DatabasePut, LogLevel::Flow, "database::>>> (database header)");
    return call.server.parse_record(*text);
}

/// The tags of an entry that the user may change; otherwise the refusal has been sent.
std::optional<TaggedRecord> find_own_entry(DatabaseCall& call, EntryNumber number) {
    TaggedRecord entry;
    if (call.database().find_record(number, entry) != EntryResult::Done) {
        call.refuse("DB_NOT_RECORD");
        return std::nullopt;
    }
    if (!call.owns(entry)) {
        call.refuse_not_owner();
        return std::nullopt;
    }
    return entry;
}

/// Adding under the number of an existing entry rewrites it, which only its owner may do.
bool may_store_as(DatabaseCall& call, EntryNumber number) {
    TaggedRecord existing;
    return call.database().find_record(number, existing) == EntryResult::Missing || call.owns(existing);
}

void announce_position(db2& database, const TaggedRecord& entry) {
    const TaggedRecord move{{"MAJR", entry.Get("MAJR")}, {"MAPX", entry.Get("MAPX")}, {"MAPY", entry.Get("MAPY")}};
    if (const auto text = move.Build(kMaxFramePayload); text && entry.HasTag("MAPX") && entry.HasTag("MAPY")) {
        database.moves.add(entry.Number("MAJR"), *text);
    }
}

/// Puts `changes` over the entry as it is now, which another session may have changed during the upload.
StoreResult store_changes(db2& database, EntryNumber number, TaggedRecord changes, FileReplacement* note,
                          TaggedRecord& entry) {
    if (database.find_record(number, entry) != EntryResult::Done) {
        return StoreResult::Refused;
    }
    for (const Tag tag : kProtectedTags) {
        changes.Remove(tag);
    }
    for (const auto& [tag, value] : changes) {
        entry[tag] = value;
    }
    return database.set_parent_attr(entry, note);
}

}  // namespace

void dbput(DatabaseCall& call, Authorship authorship) {
    db2& database = call.database();
    std::optional<TaggedRecord> entry = receive_header(call);
    if (!entry) {
        return;
    }
    FileReplacement note(database.note_folder() / "NEW.NTD");
    if (!call.receive_upload(note, Trace::DatabasePut, "dbput")) {
        return;
    }
    if (authorship == Authorship::FromSession) {
        call.client.build_note_header(*entry);
    }
    entry->Set("TITL", entry->Get("TITL"));  // A repair takes a text without a title for damaged.

    const bool isNumbered = entry->HasTag("MINR");
    const EntryNumber wanted{entry->Number("MAJR"), isNumbered ? entry->Number("MINR") : db2::kNextNumber};
    if (isNumbered && !may_store_as(call, wanted)) {
        call.refuse_not_owner();
        return;
    }
    const Sjis action = isNumbered ? Sjis("Replace2") : wanted.major < 1 ? Sjis("Add-Oya") : Sjis("Add-Ko");
    call.log_event(action, event_details(*entry));

    const StoreResult result = database.add_record(*entry, wanted.major, wanted.minor, &note);
    if (result != StoreResult::Stored) {
        call.server.debug(Trace::DatabasePut, LogLevel::Error, "dbput::error Write=%d", result);
        if (result == StoreResult::NoParent) {
            call.refuse("DB_NOT_RECORD");
        } else {
            call.refuse_not_stored();
        }
        return;
    }
    // Clients expect this reply with two digits, a trailing blank and no line end.
    call.client.connection().writecmd(Format("30 OK %s.%s ", entry->Get("MAJR"), entry->Get("MINR")));
    database.mark_updated();
    announce_position(database, *entry);
}

void dbput2(DatabaseCall& call, Replacing what) {
    db2& database = call.database();
    const EntryNumber number{call.command.number(1), call.command.number(2)};
    if (!find_own_entry(call, number)) {
        return;
    }
    std::optional<FileReplacement> note;
    if (what == Replacing::TagsAndNote && !note.emplace(database.note_path(number)).State()) {
        call.refuse_not_stored();
        return;
    }
    const std::optional<TaggedRecord> changes = receive_header(call);
    if (!changes || (note && !call.receive_upload(*note, Trace::DatabasePut, "dbput2"))) {
        return;
    }

    TaggedRecord entry;
    const StoreResult result = store_changes(database, number, *changes, note ? &*note : nullptr, entry);
    if (result != StoreResult::Stored) {
        call.server.debug(Trace::DatabasePut, LogLevel::Error, "dbput2::error Write=%d", result);
        if (note) {
            call.refuse_not_stored();
        } else {
            call.client.hang_up();
        }
    } else if (note) {
        call.client.connection().writecmd(Format("030 OK %s.%s ", entry.Get("MAJR"), entry.Get("MINR")));
        call.log_event("Replace", event_details(entry));
        database.mark_updated();
    }
}

void db_del_rec(DatabaseCall& call) {
    db2& database = call.database();
    const user_record& user = call.client.user();
    const EntryNumber number = call.dotted_number();
    TaggedRecord entry;
    if (database.find_record(number, entry) != EntryResult::Done) {
        call.refuse("DB_NOT_RECORD");
        return;
    }
    // Anybody may take a child away, and bring it back.
    if (number.IsParent() && get_digits(entry.Get("FRMI")) != user.id && !database.group().is_manager(user)) {
        call.refuse_not_owner();
        return;
    }
    const bool stored = database.delete_record(number, (call.command.number(2) & 1) != 0) == EntryResult::Done;
    if (stored) {
        database.mark_updated();
    }
    call.reply_stored(stored);
}

void db_attrib(DatabaseCall& call) {
    std::optional<TaggedRecord> entry = find_own_entry(call, call.dotted_number());
    if (!entry) {
        return;
    }
    const TaggedRecord before = *entry;
    const auto attribute = static_cast<Attribute>(call.command.number(2));
    const std::vector<Sjis> values = arg_field(call.command.text, 3).Words();
    if (attribute == Attribute::Category && !values.empty()) {
        entry->Set("CAT1", values.front());
    } else if (attribute == Attribute::Keywords) {
        for (size_t i = 0; i < kKeywordsPerEntry; ++i) {
            if (i < values.size()) {
                entry->Set(kKeywordTags[i], values[i]);
            } else {
                entry->Remove(kKeywordTags[i]);
            }
        }
    }
    const bool stored = *entry == before || call.database().set_parent_attr(*entry) == StoreResult::Stored;
    if (stored) {
        call.database().mark_updated();
    }
    call.reply_stored(stored);
}

}  // namespace kuralim::server
