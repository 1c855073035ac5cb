#pragma once

#include "client/databases/database.h"
#include "client/databases/keyword_slots.h"

namespace kuralim::client {

enum class EntryState { Present, Deleted, ParentDeleted };

EntryState StateOf(const CTagRecord& entry);

/// The entries of an open database that the user may maintain. A change gives false when the server refuses it.
class OwnEntries {
public:
    OwnEntries(OpenDatabase& database, bool isTeacher) : m_database(database), m_isTeacher(isTeacher) {}

    /// Each parent is followed by its children. Somebody else's parent is included when the user has answered it.
    /// A parent counts all its children on the server, also those by others that a pupil's list leaves out: deleting
    /// the parent takes them along.
    std::optional<Entries> LoadRecords();

    bool IsSomebodyElses(const CTagRecord& entry) const;
    /// As its row counts them.
    static bool HasChildren(const CTagRecord& entry);

    bool SetDeleted(EntryNumber number, bool deleted);
    bool SetCategory(EntryNumber number, const Sjis& category);
    bool SetKeywords(EntryNumber number, const KeywordSlots& keywords);
    /// Whether the server refused the last change for a teacher's lock.
    bool RefusedForLock() const { return m_refusedForLock; }

private:
    Entries LoadChildren(const CTagRecord& parent);
    void CountAllChildren(CTagRecord& parent);
    bool Change(const CommandLine& command);

    OpenDatabase& m_database;
    bool m_isTeacher;
    bool m_refusedForLock = false;
};

}  // namespace kuralim::client
