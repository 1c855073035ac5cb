#pragma once

#include "client/shell/lists/row_model.h"

// How the database list shows and orders the server's records.
namespace kuralim::client {

enum DatabaseColumn { kDatabaseName, kDatabaseSubject, kDatabaseGrade, kDatabaseCount, kDatabaseSchool };

std::vector<Column> DatabaseColumns();
/// Its id is the database's number.
Row DatabaseRow(const CTagRecord& record);
/// Names go by their readings, but the database read last comes first; schools go by prefecture and telephone.
Sjis DatabaseSortKey(const Row& row, int column);

}  // namespace kuralim::client
