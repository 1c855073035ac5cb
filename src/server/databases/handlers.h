#pragma once

#include "server/databases/database_call.h"

// The database commands. The table in database_service.cpp says which code each serves and what it has checked.

namespace kuralim::server {

// opening.cpp
void database_list(DatabaseCall& call, const DisplaySwitches& show);
void database_open(DatabaseCall& call);
void db_close(DatabaseCall& call);
void db_flush(DatabaseCall& call);
void db_check(DatabaseCall& call);
/// Makes `database` the session's open one, and replies.
void open_database(DatabaseCall& call, db2& database);
/// Counts the session out of its open database; the last one to go flushes it. `names` go into the event log.
void close_database(Server& server, DatabaseState& state, const Sjis& names);

// selecting.cpp
enum class Selection { Replace, Extend };
void db_total_get(DatabaseCall& call);
void db_minor_get(DatabaseCall& call);
void db_time_get(DatabaseCall& call);
void db_time_get2(DatabaseCall& call);
void db_major_select(DatabaseCall& call, Selection how);
void db_minor_select(DatabaseCall& call, Selection how);
void database_get(DatabaseCall& call);
void db_bango_get(DatabaseCall& call);

// reading.cpp
enum class Delivery { Contents, PathOnly };
enum class Viewing { Logged, Quiet };
void db_major_send(DatabaseCall& call);
void db_minor_send(DatabaseCall& call);
void db_one_get(DatabaseCall& call);
void db_receive(DatabaseCall& call, Delivery delivery, Viewing viewing);

// writing.cpp
enum class Authorship { FromSession, AsSent };
enum class Replacing { TagsAndNote, TagsOnly };
void dbput(DatabaseCall& call, Authorship authorship);
void dbput2(DatabaseCall& call, Replacing what);
void db_del_rec(DatabaseCall& call);
void db_attrib(DatabaseCall& call);

// managing.cpp
void add_db(DatabaseCall& call);
void db_rename(DatabaseCall& call);
void db_name_keyword(DatabaseCall& call);
void db_editmode(DatabaseCall& call);
void db_exchangemode(DatabaseCall& call);
void db_delete(DatabaseCall& call, bool marked);
void db_delete_check(DatabaseCall& call);

// information_map.cpp
void db_mapload(DatabaseCall& call);
void db_mapsave(DatabaseCall& call);
void db_mapupdate(DatabaseCall& call);
void db_map_write(DatabaseCall& call);
void db_maptagload(DatabaseCall& call);
void db_maptagsave(DatabaseCall& call);

// word_lists.cpp
void category_get(DatabaseCall& call);
void keyword_get(DatabaseCall& call);
void category_put(DatabaseCall& call);
void keyword_put(DatabaseCall& call);
void db_shiori(DatabaseCall& call);
void db_shiori_list(DatabaseCall& call);
void gakunen_get(DatabaseCall& call);
void kamoku_get(DatabaseCall& call);

}  // namespace kuralim::server
