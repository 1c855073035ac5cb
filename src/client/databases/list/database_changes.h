#pragma once

#include "client/databases/database.h"

// Making a database, and changing what the database list says about it. Each gives false when the server refuses.
namespace kuralim::client {

struct DatabaseNames {
    Sjis reading;
    Sjis name;
    Sjis subject;
    Sjis grade;

    static DatabaseNames From(const CTagRecord& listRecord);
    void WriteTo(CTagRecord& listRecord) const;
};

/// Whom a user may make a database for: a teacher for anybody, a pupil for the own grade or the whole school.
std::vector<Sjis> OfferedGrades(const Session& session);

/// The new database has the seven standard kinds.
bool CreateDatabase(ServerLink& link, const DatabaseNames& names);
bool RenameDatabase(ServerLink& link, const CurrentDatabase& database, const DatabaseNames& names);

enum class DatabaseSwitch { ShowNames, MapFirst, EditLocked, ExchangeLocked };

bool IsOn(const CTagRecord& listRecord, DatabaseSwitch which);
/// Inverts the switch on the server and then in `listRecord`.
bool ToggleSwitch(ServerLink& link, CTagRecord& listRecord, DatabaseSwitch which);

}  // namespace kuralim::client
