#include "server/databases/database_service.h"

#include "server/databases/handlers.h"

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
    CommandCode code;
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
        {CommandCode::DatabaseList, kNothing, Right::Anyone,
         [&show](DatabaseCall& call) { database_list(call, show); }},
        {CommandCode::DbClose, kOpen, Right::Anyone, db_close},
        {CommandCode::DatabaseOpen, kNothing, Right::Anyone, database_open},
        {CommandCode::CategoryGet, kOpen, Right::Anyone, category_get},
        {CommandCode::CategoryPut, kOpen, Right::Editing, category_put},
        {CommandCode::KeywordGet, kOpen, Right::Anyone, keyword_get},
        {CommandCode::KeywordPut, kOpen, Right::Editing, keyword_put},
        {CommandCode::AddRecord, kOpen, Right::Editing, with(dbput, Authorship::FromSession)},
        {CommandCode::AddRecord2, kOpen, Right::Editing, with(dbput, Authorship::AsSent)},
        {CommandCode::ReplaceRecord, kOpen, Right::Exchanging, with(dbput2, Replacing::TagsAndNote)},
        {CommandCode::ReplaceRecordTags, kOpen, Right::Editing, with(dbput2, Replacing::TagsOnly)},
        {CommandCode::DbDelRec, kOpen, Right::Editing, db_del_rec},
        {CommandCode::DbDelete, kNothing, Right::Anyone, with(db_delete, true)},
        {CommandCode::DbRecover, kNothing, Right::Anyone, with(db_delete, false)},
        {CommandCode::DbDeleteCheck, kNothing, Right::Anyone, db_delete_check},
        {CommandCode::DbNameKeyword, kOpen, Right::Teacher, db_name_keyword},
        {CommandCode::DbEditMode, kOpen, Right::Teacher, db_editmode},
        {CommandCode::DbExchangeMode, kOpen, Right::Teacher, db_exchangemode},
        {CommandCode::DbAttrib, kOpen, Right::Editing, db_attrib},
        {CommandCode::AddDb, kNothing, Right::Anyone, add_db},
        {CommandCode::GakunenGet, kNothing, Right::Anyone, gakunen_get},
        {CommandCode::KamokuGet, kNothing, Right::Anyone, kamoku_get},
        {CommandCode::DbShiori, kOpen009, Right::Anyone, db_shiori},
        {CommandCode::DbShioriList, kOpen009, Right::Anyone, db_shiori_list},
        {CommandCode::DbTotalGet, kOpen, Right::Anyone, db_total_get},
        {CommandCode::DbMajorSend, kOpen, Right::Anyone, db_major_send},
        {CommandCode::DbMinorSend, kOpen, Right::Anyone, db_minor_send},
        {CommandCode::DbMinorGet, kOpen, Right::Anyone, db_minor_get},
        {CommandCode::DbTimeGet, kOpen, Right::Anyone, db_time_get},
        {CommandCode::DbTimeGet2, kOpen, Right::Anyone, db_time_get2},
        {CommandCode::DbMajorSelect, kOpen, Right::Anyone, with(db_major_select, Selection::Replace)},
        {CommandCode::DbMajorSelectMore, kOpen, Right::Anyone, with(db_major_select, Selection::Extend)},
        {CommandCode::DbMinorSelect, kOpen, Right::Anyone, with(db_minor_select, Selection::Replace)},
        {CommandCode::DbMinorSelectMore, kOpen, Right::Anyone, with(db_minor_select, Selection::Extend)},
        {CommandCode::DatabaseGet, kOpen, Right::Anyone, database_get},
        {CommandCode::DbBangoGet, kOpen, Right::Anyone, db_bango_get},
        {CommandCode::DbOneGet, kOpen, Right::Anyone, db_one_get},
        {CommandCode::DbReceive, kOpen, Right::Anyone, with(db_receive, Delivery::Contents, Viewing::Logged)},
        {CommandCode::DbReceivePath, kOpen, Right::Anyone, with(db_receive, Delivery::PathOnly, Viewing::Logged)},
        {CommandCode::DbReceiveQuiet, kOpen, Right::Anyone, with(db_receive, Delivery::Contents, Viewing::Quiet)},
        {CommandCode::DbReceiveQuietPath, kOpen, Right::Anyone, with(db_receive, Delivery::PathOnly, Viewing::Quiet)},
        {CommandCode::DbRename, kOpen009, Right::Manager, db_rename},
        {CommandCode::DbFlush, kNothing, Right::Anyone, db_flush},
        {CommandCode::DbCheck, kOpen009, Right::Anyone, db_check},
        {CommandCode::DbMapLoad, kOpen009, Right::Anyone, db_mapload},
        {CommandCode::DbMapSave, kOpen009, Right::Manager, db_mapsave},
        {CommandCode::DbMapUpdate, kOpen009, Right::Anyone, db_mapupdate},
        {CommandCode::DbMapWrite, kOpen009, Right::Anyone, db_map_write},
        {CommandCode::DbMapTagLoad, kOpen009, Right::Anyone, db_maptagload},
        {CommandCode::DbMapTagSave, kOpen009, Right::Manager, db_maptagsave},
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
        call.client.sendmsg((route.needs == Needs::OpenElse009 ? 0 : static_cast<int>(route.code)) + kReplyFailed,
                            "DB_NOT_OPENED");
    } else if (!has_right(call, route.right)) {
        call.refuse_not_owner();
    } else {
        route.handler(call);
    }
}

}  // namespace

void DatabaseService::add_commands(CommandTable& table) {
    for (const Route& route : routes(m_show)) {
        // noexcept: a database's pages, indexes and caches are changed in place, and a throw midway, short of memory,
        // would leave them out of step for every later session; the server ends instead.
        table.add(route.code, [this, route](session& client, const Command& command) noexcept {
            DatabaseCall call(client, command, m_registry);
            serve(call, route);
        });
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

void DatabaseService::user_leaves(session& client) noexcept {
    DatabaseState* state = client.made_state<DatabaseState>();
    // At a stop, unload saves every database once.
    if (state != nullptr && state->database != nullptr && !m_server.stop_flag.IsSet()) {
        const std::lock_guard guard(m_registry.db_lock);
        close_database(m_server, *state, Format("\"%s\"", state->database->group().name()));
    }
}

}  // namespace kuralim::server
