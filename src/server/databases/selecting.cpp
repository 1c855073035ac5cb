#include "server/databases/handlers.h"

namespace kuralim::server {
namespace {

constexpr char kAnyDate[] = "00000000000000";
constexpr size_t kDayDigits = 8;
constexpr int kMaxChosen = 80;
constexpr int kReplyNoRecord = 551;

/// The start of the local day of a client's time, as a date stamp.
Sjis start_of_day(std::time_t time) {
    return LocalTime::FromTime(time).Text("%Y%m%d000000");
}

uint32_t count_children(const std::vector<ParentHit>& parents) {
    uint32_t count = 0;
    for (const ParentHit& parent : parents) {
        count += parent.children;
    }
    return count;
}

void reply_no_record(session& client, int major, int minor) {
    client.sendmsg(kReplyNoRecord, Format("NO %u.%u", major, minor));
}

void select_all(DatabaseCall& call) {
    call.state.allParents = true;
    call.client.reply_ok_count2(call.database().total_parents(), call.database().total_children());
}

/// Finding nothing does not turn 510 away from all parents.
void select_parents(DatabaseState& state, std::vector<ParentHit> parents) {
    state.allParents = state.allParents && parents.empty();
    state.parents = std::move(parents);
}

void select_children(DatabaseCall& call, int major, std::vector<uint32_t> children) {
    call.state.currentParent = major;
    call.state.children = std::move(children);
    call.client.reply_ok_count(static_cast<uint32_t>(call.state.children.size()));
}

void select_since(DatabaseCall& call, const Sjis& date) {
    select_parents(call.state, call.database().list_by_date(date));
    call.client.reply_ok_count2(static_cast<uint32_t>(call.state.parents.size()), count_children(call.state.parents));
}

void search_children(DatabaseCall& call, int major, const std::vector<Sjis>& words) {
    std::vector<uint32_t> children = call.database().search_category(major, words);
    if (children.empty()) {
        call.client.reply_ok_count(0);
        return;
    }
    call.state.allParents = false;
    select_children(call, major, std::move(children));
}

void search_parents(DatabaseCall& call, const std::vector<Sjis>& words) {
    const std::vector<ParentHit> hits = call.database().search_keywords(words);
    if (!hits.empty()) {
        select_parents(call.state, hits);
    }
    call.client.reply_ok_count2(static_cast<uint32_t>(hits.size()), count_children(hits));
    if (!words.empty()) {
        call.log_event("KeySearch", Format(",0,%d,%d,\"%s\"", hits.size(), count_children(hits), Join(words, "\",\"")));
    }
}

}  // namespace

void db_total_get(DatabaseCall& call) {
    select_all(call);
    const Sjis key = call.short_name();
    call.lock.unlock();

    // [DB2] holds the first visit of the latest day of use, and [DB] that of the day before.
    const Sjis now = date_stamp(call.server.clock);
    const auto recordVisit = [&](IniText& context) {
        const Sjis latest = context.Get("DB2", key);
        if (latest.StartsWith(now.Left(kDayDigits))) {
            return;
        }
        if (latest.size() > 1) {
            context.Set("DB", key, latest);
        }
        context.Set("DB2", key, now);
    };
    call.client.context().Change(recordVisit).Ignore();
}

void db_minor_get(DatabaseCall& call) {
    const int time = call.command.number(1);
    const int major = call.command.number(2);
    select_children(call, major, call.database().list_minors_by_date(major, time == 0 ? kAnyDate : start_of_day(time)));
}

void db_time_get(DatabaseCall& call) {
    if (const int time = call.command.number(1); time > 0) {
        select_since(call, start_of_day(time));
    } else {
        select_all(call);
    }
}

void db_time_get2(DatabaseCall& call) {
    if (const Sjis visit = call.client.context().Get("DB", call.short_name()); visit.size() >= kDayDigits) {
        select_since(call, visit.Mid(0, kDayDigits) + "000000");
    } else {
        select_all(call);
    }
}

void db_major_select(DatabaseCall& call, Selection how) {
    std::vector<ParentHit>& parents = call.state.parents;
    if (how == Selection::Replace) {
        parents.clear();
    }
    for (int n = 1; n <= kMaxChosen && !call.command.word(n).empty(); ++n) {
        const int major = call.command.number(n);
        if (const std::vector<ParentHit> found = call.database().list_minors(major); !found.empty()) {
            parents.push_back(found.front());
        } else {
            reply_no_record(call.client, major, 0);
        }
    }
    call.state.allParents = false;
    call.client.reply_ok_count(static_cast<uint32_t>(parents.size()));
}

void db_minor_select(DatabaseCall& call, Selection how) {
    const int major = call.command.number(1);
    const bool keeps = how == Selection::Extend && major == call.state.currentParent;
    std::vector<uint32_t> children = keeps ? call.state.children : std::vector<uint32_t>();
    for (int n = 2; n <= kMaxChosen + 1 && !call.command.word(n).empty(); ++n) {
        const int minor = call.command.number(n);
        if (TaggedRecord entry; call.database().find_record({major, minor}, entry) == EntryResult::Done) {
            children.push_back(static_cast<uint32_t>(minor));
        } else {
            reply_no_record(call.client, major, minor);
        }
    }
    call.state.allParents = false;
    select_children(call, major, std::move(children));
}

void database_get(DatabaseCall& call) {
    const std::vector<Sjis> words = arg_field(call.command.text, 2).Words();
    if (const int major = call.command.number(1); major != 0) {
        search_children(call, major, words);
    } else {
        search_parents(call, words);
    }
}

void db_bango_get(DatabaseCall& call) {
    db2& database = call.database();
    const user_record& user = call.client.user();
    const bool seesAll = database.group().is_manager(user);
    if (const int major = call.command.number(1); major != 0) {
        call.state.allParents = false;
        select_children(
            call, major,
            seesAll ? database.list_minors_by_date(major, kAnyDate) : database.list_by_id_major(major, user.id));
    } else if (seesAll) {
        select_all(call);
    } else {
        uint32_t entries = 0;
        select_parents(call.state, database.list_by_id(user.id, entries));
        call.client.reply_ok_count2(entries, count_children(call.state.parents));
    }
}

}  // namespace kuralim::server
