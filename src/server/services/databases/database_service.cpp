#include "server/services/databases/database_service.h"

#include "server/services/databases/handlers.h"

namespace kuralim::server {
namespace {

/// What a command needs. The two kinds of open database differ only in the code of the refusal.
enum class Needs { Nothing, OpenElseCodePlus9, OpenElse009 };

/// Who may give a command on the open database; rights to single entries are the handler's to check.
enum class Right {
    Anyone,
    Editing,     ///< Teachers, and everybody unless the database forbids changes.
    Exchanging,  ///< The same, and unless it forbids exchanging notes.
    Manager,
    Teacher,
};

struct Route {
    int code;
    Needs needs;
    Right right;
    std::function<void(DatabaseCall&)> handler;
};

/// A handler that serves several codes, with the values of one of them.
template <class... Options>
auto with(void (*handler)(DatabaseCall&, Options...), Options... options) {
    return [=](DatabaseCall& call) { handler(call, options...); };
}

std::vector<Route> routes(const DisplaySwitches& show) {
    constexpr Needs kNothing = Needs::Nothing;
    constexpr Needs kOpen = Needs::OpenElseCodePlus9;
    constexpr Needs kOpen009 = Needs::OpenElse009;
    return {
        {300, kNothing, Right::Anyone, [&show](DatabaseCall& call) { database_list(call, show); }},
        {305, kOpen, Right::Anyone, db_close},
        {310, kNothing, Right::Anyone, database_open},
        {320, kOpen, Right::Anyone, category_get},
        {330, kOpen, Right::Editing, category_put},
        {340, kOpen, Right::Anyone, keyword_get},
        {350, kOpen, Right::Editing, keyword_put},
        {360, kOpen, Right::Editing, with(dbput, Authorship::FromSession)},
        {361, kOpen, Right::Editing, with(dbput, Authorship::AsSent)},
        {365, kOpen, Right::Exchanging, with(dbput2, Replacing::TagsAndNote)},
        {366, kOpen, Right::Editing, with(dbput2, Replacing::TagsOnly)},
        {370, kOpen, Right::Editing, db_del_rec},
        {380, kNothing, Right::Anyone, with(db_delete, true)},
        {385, kNothing, Right::Anyone, with(db_delete, false)},
        {390, kNothing, Right::Anyone, db_delete_check},
        {400, kOpen, Right::Teacher, db_name_keyword},
        {405, kOpen, Right::Teacher, db_editmode},
        {406, kOpen, Right::Teacher, db_exchangemode},
        {410, kOpen, Right::Editing, db_attrib},
        {420, kNothing, Right::Anyone, add_db},
        {430, kNothing, Right::Anyone, gakunen_get},
        {435, kNothing, Right::Anyone, kamoku_get},
        {460, kOpen009, Right::Anyone, db_shiori},
        {465, kOpen009, Right::Anyone, db_shiori_list},
        {500, kOpen, Right::Anyone, db_total_get},
        {510, kOpen, Right::Anyone, db_major_send},
        {520, kOpen, Right::Anyone, db_minor_send},
        {530, kOpen, Right::Anyone, db_minor_get},
        {540, kOpen, Right::Anyone, db_time_get},
        {541, kOpen, Right::Anyone, db_time_get2},
        {550, kOpen, Right::Anyone, with(db_major_select, Selection::Replace)},
        {555, kOpen, Right::Anyone, with(db_major_select, Selection::Extend)},
        {560, kOpen, Right::Anyone, with(db_minor_select, Selection::Replace)},
        {565, kOpen, Right::Anyone, with(db_minor_select, Selection::Extend)},
        {570, kOpen, Right::Anyone, database_get},
        {580, kOpen, Right::Anyone, db_bango_get},
        {590, kOpen, Right::Anyone, db_one_get},
        {600, kOpen, Right::Anyone, with(db_receive, Delivery::Contents, Viewing::Logged)},
        {605, kOpen, Right::Anyone, with(db_receive, Delivery::PathOnly, Viewing::Logged)},
        {610, kOpen, Right::Anyone, with(db_receive, Delivery::Contents, Viewing::Quiet)},
        {615, kOpen, Right::Anyone, with(db_receive, Delivery::PathOnly, Viewing::Quiet)},
        {620, kOpen009, Right::Manager, db_rename},
        {625, kNothing, Right::Anyone, db_flush},
        {630, kOpen009, Right::Anyone, db_check},
        {650, kOpen009, Right::Anyone, db_mapload},
        {651, kOpen009, Right::Manager, db_mapsave},
        {652, kOpen009, Right::Anyone, db_mapupdate},
        {660, kOpen009, Right::Anyone, db_map_write},
        {670, kOpen009, Right::Anyone, db_maptagload},
        {671, kOpen009, Right::Manager, db_maptagsave},
    };
}

bool has_right(const DatabaseCall& call, Right right) {
    if (right == Right::Anyone || call.client.is_teacher()) {
        return true;
    }
    const GroupSettings& group = call.database().group();
    switch (right) {
    case Right::Editing: return !group.is_on("EDIT");
    case Right::Exchanging: return !group.is_on("EDIT") && !group.is_on("EXCG");
    case Right::Manager: return group.is_manager(call.client.user());
    default: return false;
    }
}

void serve(DatabaseCall& call, const Route& route) {
    if (route.needs != Needs::Nothing && call.state.database == nullptr) {
        call.client.sendmsg((route.needs == Needs::OpenElse009 ? 0 : route.code) + kReplyFailed, "DB_NOT_OPENED");
    } else if (!has_right(call, route.right)) {
        call.refuse_not_owner();
    } else {
        route.handler(call);
    }
}

}  // namespace

void DatabaseService::add_commands(CommandTable& table) {
    for (const Route& route : routes(m_show)) {
        table[route.code] = [this, route](session& client, const Command& command) {
            DatabaseCall call(client, command, m_registry);
            serve(call, route);
        };
    }
}

std::optional<Fatal> DatabaseService::load() {
    const std::lock_guard guard(m_registry.db_lock);
    m_show = DisplaySwitches::read(*m_server.config.file.Read());
    return m_registry.db_groups_load();
}

void DatabaseService::unload() {
    const std::lock_guard guard(m_registry.db_lock);
    m_registry.db_free_caches();
}

void DatabaseService::user_leaves(session& client) {
    DatabaseState& state = client.state<DatabaseState>();
    // At a stop, unload saves every database once.
    if (state.database != nullptr && !m_server.stop_flag.IsSet()) {
        const std::lock_guard guard(m_registry.db_lock);
        close_database(m_server, state, Format("\"%s\"", state.database->group().name()));
    }
}

}  // namespace kuralim::server
