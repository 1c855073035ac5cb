#pragma once

#include <optional>
#include <set>
#include <vector>

#include "client/shell/link/server_link.h"
#include "formats/database_files.h"

namespace kuralim::client {

struct Session;

/// The database that was chosen on the database list.
struct CurrentDatabase {
    Sjis name;
    Sjis catalog;  ///< Its folder below DB.
    int number = 0;
    bool showNames = false;  ///< Entries are listed with their authors, not with their keywords.
    bool mapFirst = false;
    bool editLocked = false;
    bool exchangeLocked = false;
    bool deletePending = false;

    static CurrentDatabase From(const CTagRecord& listRecord);
};

/// Deleted entries count too.
struct DatabaseTotals {
    int parents = 0;
    int children = 0;
};

using Entries = std::vector<CTagRecord>;

/// Whether `reply` refuses a change that the user's rights or a teacher's lock forbid.
bool IsRefusedForRights(const ServerReply& reply);

EntryNumber NumberOf(const CTagRecord& entry);
bool IsDeleted(const CTagRecord& entry);

/// Keeps a database open on the server for as long as it lives. A connection has one open database at a time.
class OpenDatabase {
public:
    OpenDatabase(ServerLink& link, CurrentDatabase info);
    ~OpenDatabase();
    OpenDatabase(const OpenDatabase&) = delete;
    OpenDatabase& operator=(const OpenDatabase&) = delete;

    /// When the server has refused, it refuses everything below as well.
    bool IsOpen() const { return m_isOpen; }
    const CurrentDatabase& Info() const { return m_info; }
    ServerLink& Link() { return m_link; }

    /// Also records the user's visit, and makes all parents the server's selection.
    bool UpdateTotals();
    const DatabaseTotals& Totals() const { return m_totals; }

    // Each gives nothing when the server refuses or the link fails.
    std::optional<Entries> AllParents();
    /// `query` is a command that selects parents and answers with their number.
    std::optional<Entries> SelectParents(const CommandLine& query);
    std::optional<Entries> AllChildren(int major);
    std::optional<Entries> SelectChildren(const CommandLine& query);
    std::optional<CTagRecord> FetchEntry(EntryNumber number);

    std::set<EntryNumber> LoadBookmarks();
    /// Sets the entry's bookmark, or takes it away. False when nothing was changed.
    bool ToggleBookmark(const CTagRecord& entry, const Session& session);
    /// Has the server log that the user reads the entry.
    void ReportView(EntryNumber number);

private:
    std::optional<Entries> Select(const CommandLine& query, CommandCode sendCommand);

    ServerLink& m_link;
    CurrentDatabase m_info;
    bool m_isOpen;
    DatabaseTotals m_totals;
};

}  // namespace kuralim::client
