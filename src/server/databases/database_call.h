#pragma once

#include <mutex>
#include <vector>

#include "server/core/session.h"
#include "server/store/db_registry.h"

namespace kuralim::server {

/// NOTESYS.INI [DB]: which databases a user's list shows.
struct DisplaySwitches {
    bool otherSites = true;
    bool allOfMySite = true;
    bool thisYear = true;  ///< Made this school year for the viewer's grade.
    bool oldYear = true;   ///< Made when the viewer's year group was in that grade.
    bool oldClass = true;  ///< Made in earlier years for the viewer's grade.

    static DisplaySwitches read(const IniText& settings);
};

/// What a session keeps between database commands. The selections outlive the database they were made in.
struct DatabaseState {
    db2* database = nullptr;
    bool ownSchool = false;
    /// The user is among the owners of a database of this school.
    bool editor = false;

    /// Whether 510 pages through all parents or through `parents`.
    bool allParents = true;
    std::vector<ParentHit> parents;
    int currentParent = 0;
    std::vector<uint32_t> children;
};

/// One database command under way. It holds `db_lock`, which a handler gives up before it waits for a client: a short
/// reply is only queued, but a list or a file is not.
class DatabaseCall {
public:
    DatabaseCall(session& caller, const Command& line, db_registry& databases)
        : client(caller),
          command(line),
          server(caller.server),
          registry(databases),
          state(caller.state<DatabaseState>()),
          lock(databases.db_lock) {}

    session& client;
    const Command& command;
    Server& server;
    db_registry& registry;
    DatabaseState& state;
    std::unique_lock<std::mutex> lock;

    /// Only for commands that need an open database.
    db2& database() const { return *state.database; }
    const Sjis& short_name() const { return database().group().short_name(); }

    /// Lets other sessions at the databases while `wait` runs.
    template <class Wait>
    auto unlocked(const Wait& wait) {
        lock.unlock();
        auto result = wait();
        lock.lock();
        return result;
    }

    /// session::receive_file, without the lock.
    bool receive_upload(FileReplacement& file, Trace category, const Sjis& handler) {
        return unlocked([&] { return client.receive_file(file, category, handler); });
    }

    /// The first word as "12.3".
    EntryNumber dotted_number() const;
    /// Whether the user may change an entry with these tags, which is what OWNR tells the client.
    bool owns(const TaggedRecord& entry) const;
    /// The entry as clients get it, with the note's path in FILE and with OWNR.
    TaggedRecord entry_frame(EntryNumber number, TaggedRecord entry) const;

    /// The command's code + 9.
    void refuse(const Sjis& reason) { client.sendmsg(command.code + kReplyFailed, reason); }
    void refuse_not_owner();
    void refuse_not_stored() { client.sendmsg(kReplyFailed, "NOT_OPENED"); }
    /// "030 OK", or the refusal for a change that did not reach the disk.
    void reply_stored(bool stored);

    /// An event-log record about the open database; `details` follow its two names.
    void log_event(const Sjis& action, const Sjis& details = {}) const;
};

}  // namespace kuralim::server
