#include "client/databases/maintenance/own_entries.h"

#include <algorithm>
#include <iterator>

#include "base/format.h"
#include "client/databases/entry_rows.h"

namespace kuralim::client {

EntryState StateOf(const CTagRecord& entry) {
    if (entry.Number(kParentDeletedTag) != 0) {
        return EntryState::ParentDeleted;
    }
    return IsDeleted(entry) ? EntryState::Deleted : EntryState::Present;
}

std::optional<Entries> OwnEntries::LoadRecords() {
    auto parents = m_database.SelectParents(CommandLine(CommandCode::DbBangoGet));
    if (!parents) {
        return std::nullopt;
    }
    Entries entries;
    for (CTagRecord& parent : *parents) {
        if (!m_isTeacher) {
            CountAllChildren(parent);
        }
        Entries children = LoadChildren(parent);
        entries.push_back(std::move(parent));
        std::ranges::move(children, std::back_inserter(entries));
    }
    return entries;
}

Entries OwnEntries::LoadChildren(const CTagRecord& parent) {
    if (parent.Number("MINC") == 0) {
        return {};
    }
    const int major = NumberOf(parent).major;
    Entries children =
        (m_isTeacher ? m_database.AllChildren(major)
                     : m_database.SelectChildren(CommandLine(CommandCode::DbBangoGet, Sjis::Number(major))))
            .value_or(Entries());
    for (CTagRecord& child : children) {
        child.Set(kParentDeletedTag, Sjis::Number(IsDeleted(parent) ? 1 : 0));
    }
    return children;
}

/// A pupil's selection counts only the pupil's own children.
void OwnEntries::CountAllChildren(CTagRecord& parent) {
    if (const std::optional<CTagRecord> stored = m_database.FetchEntry(NumberOf(parent))) {
        parent.Set("MINC", Sjis::Number(stored->Number("MINC")));
    }
}

bool OwnEntries::IsSomebodyElses(const CTagRecord& entry) const {
    return !m_isTeacher && entry.HasTag("OWNR") && entry.Number("OWNR") == 0;
}

bool OwnEntries::HasChildren(const CTagRecord& entry) {
    return NumberOf(entry).IsParent() && entry.Number("MINC") > 0;
}

bool OwnEntries::SetDeleted(EntryNumber number, bool deleted) {
    return Change(CommandLine(CommandCode::DbDelRec, Format("%d.%d %d", number.major, number.minor, deleted ? 1 : 0)));
}

bool OwnEntries::SetCategory(EntryNumber number, const Sjis& category) {
    return Change(CommandLine(CommandCode::DbAttrib, Format("%d.%d 1 %s", number.major, number.minor, category)));
}

bool OwnEntries::SetKeywords(EntryNumber number, const KeywordSlots& keywords) {
    return Change(
        CommandLine(CommandCode::DbAttrib, Format("%d.%d 2 %s", number.major, number.minor, keywords.Text())));
}

bool OwnEntries::Change(const CommandLine& command) {
    // Every try asks the server: a teacher may lock the database while the screen is open, and unlock it again.
    const ServerReply reply = m_database.Link().Ask(command);
    m_refusedForLock = IsRefusedForRights(reply);
    return reply.IsOk();
}

}  // namespace kuralim::client
