#include "server/databases/handlers.h"

namespace kuralim::server {
namespace {

constexpr Tag kRenameTags[] = {"NAME", "NAMK", "KYOK", "GAKN", "TMSK", "KMSK", "EDIT", "MAP ", "EXCG"};

void toggle(DatabaseCall& call, Tag tag) {
    db2& database = call.database();
    const bool wasOff = database.group().tags.Get(tag).StartsWith("0");
    call.reply_stored(database.rename_group({{tag, wasOff ? "1" : "0"}}));
}

/// The database that the first argument names; null after a refusal. The session's open database is not touched.
db2* find_managed(DatabaseCall& call) {
    db2* database = call.registry.find(call.command.number(1));
    if (database == nullptr) {
        call.client.sendmsg(kReplyRefused, "NO_DATABASE");
    } else if (!database->group().is_manager(call.client.user())) {
        call.refuse_not_owner();
        return nullptr;
    }
    return database;
}

}  // namespace

void add_db(DatabaseCall& call) {
    if (db2* database = call.registry.create(call.server.parse_record(call.command.text), call.client.user().id)) {
        open_database(call, *database);
    } else {
        call.refuse("DB_NOT_CREATE");
    }
}

void db_rename(DatabaseCall& call) {
    const TaggedRecord request = call.server.parse_record(call.command.text);
    TaggedRecord changes;
    for (const Tag tag : kRenameTags) {
        if (request.HasTag(tag)) {
            changes[tag] = request.Get(tag);
        }
    }
    // A database without a name counts as absent, so such a renaming would lose it.
    const bool keepsName = !changes.HasTag("NAME") || GroupSettings::is_usable_name(changes.Get("NAME"));
    call.reply_stored(keepsName && call.database().rename_group(changes));
}

void db_name_keyword(DatabaseCall& call) {
    toggle(call, "NMSK");
}

void db_editmode(DatabaseCall& call) {
    toggle(call, "EDIT");
}

void db_exchangemode(DatabaseCall& call) {
    toggle(call, "EXCG");
}

void db_delete(DatabaseCall& call, bool marked) {
    if (db2* database = find_managed(call)) {
        call.reply_stored(database->mark_for_deletion(marked));
    }
}

void db_delete_check(DatabaseCall& call) {
    if (const db2* database = find_managed(call)) {
        if (database->group().is_on("DELF")) {
            call.client.sendmsg(kReplyNotice, "DB_DELETE");
        }
        call.client.send_ok();
    }
}

}  // namespace kuralim::server
