#include <limits>

#include "server/databases/handlers.h"

namespace kuralim::server {
namespace {

constexpr uint32_t kClassNumbersPerGrade = 10000;
constexpr size_t kMaxListRecord = 1023;

/// Whose list it is: the user's, or that of the class which a teacher acts for.
struct Viewer {
    uint32_t classNumber = 0;
    uint32_t id = 0;
    bool teacher = false;
};

Viewer viewer_of(const session& client) {
    const user_record& user = client.user();
    const auto classValue = static_cast<uint32_t>(user.classValue.load());
    if (client.has_class_in_charge() && client.server.roster.find_user_by_class_number(classValue)) {
        constexpr uint32_t kNobody = std::numeric_limits<uint32_t>::max();
        return {classValue, kNobody, false};
    }
    return {user.classNumber, user.id, user.teacher};
}

bool db_visible(const GroupSettings& group, const Viewer& viewer, const DisplaySwitches& show) {
    if (viewer.teacher || group.owners.contains(viewer.classNumber, viewer.id) ||
        group.grade == GroupSettings::kWholeSchool) {
        return true;
    }
    if (group.grade < 0) {
        return false;
    }
    const auto grade = static_cast<int>(viewer.classNumber / kClassNumbersPerGrade);
    if (group.age == 0) {
        return show.thisYear && group.grade == grade;
    }
    return (show.oldYear && group.grade + group.age == grade) || (show.oldClass && group.grade == grade);
}

bool is_listed(const GroupSettings& group, const session& client, const DisplaySwitches& show) {
    if (group.grade == GroupSettings::kTeachersGrade && (!client.is_teacher() || client.has_class_in_charge())) {
        return false;
    }
    // A database without a school number is one of this school's, made by hand.
    if (const Sjis& tel = group.tags.Get("SCLT"); !tel.empty() && !client.server.config.school.has_tel(tel)) {
        return show.otherSites;
    }
    return show.allOfMySite || db_visible(group, viewer_of(client), show);
}

void close_open_database(DatabaseCall& call) {
    if (call.state.database != nullptr) {
        close_database(call.server, call.state,
                       Format("\"%s\",\"%s\"", call.database().group().name(), call.short_name()));
    }
}

}  // namespace

void database_list(DatabaseCall& call, const DisplaySwitches& show) {
    const Sjis lastRead = call.client.context().Get("DB", "LastRead");
    std::vector<Sjis> rows;
    for (const auto& [number, database] : call.registry.databases()) {
        if (!is_listed(database->group(), call.client, show)) {
            continue;
        }
        TaggedRecord row = database->listing();
        if (database->group().short_name() == lastRead) {
            row["MARK"] = "*";
        }
        if (auto text = call.server.build_record(row, kMaxListRecord)) {
            rows.push_back(std::move(*text));
        }
    }
    call.lock.unlock();
    call.client.send_list(rows);
}

void database_open(DatabaseCall& call) {
    db2* database = call.registry.find(call.command.number(1));
    if (database == nullptr || (database->group().grade == GroupSettings::kTeachersGrade &&
                                !database->group().is_manager(call.client.user()))) {
        call.client.sendmsg(kReplyRefused, "NO_DATABASE");
        return;
    }
    open_database(call, *database);
}

void open_database(DatabaseCall& call, db2& database) {
    if (!database.db_recover()) {
        call.client.sendmsg(kReplyRefused, "NO_DATABASE");
        return;
    }
    close_open_database(call);
    DatabaseState& state = call.state;
    state.database = &database;
    state.ownSchool = call.server.config.school.has_tel(database.group().tags.Get("SCLT"));
    state.editor = state.ownSchool && database.group().is_owner(call.client.user());
    ++database.openSessions;
    call.log_event("Open");
    call.client.send_ok();

    const Sjis shortName = call.short_name();
    call.lock.unlock();
    call.client.context().Set("DB", "LastRead", shortName).Ignore();
}

void close_database(Server& server, DatabaseState& state, const Sjis& names) {
    db2& database = *std::exchange(state.database, nullptr);
    server.event(EventKind::Database, "\"DB\",\"Close\",%s", names);
    if (--database.openSessions == 0) {
        server.event(EventKind::Database, "\"DB\",\"DB2Flush\",%s", names);
        database.flush();
        database.write_totals();
        database.changeCounter = 0;
    }
}

void db_close(DatabaseCall& call) {
    close_open_database(call);
    call.client.send_ok();
}

void db_flush(DatabaseCall& call) {
    for (const auto& [number, database] : call.registry.databases()) {
        database->flush();
        database->write_totals();
    }
    call.client.send_ok();
}

void db_check(DatabaseCall& call) {
    call.client.reply_ok_count(call.database().changeCounter);
}

}  // namespace kuralim::server
