#pragma once

#include <vector>

#include "publishing/pages/site/site.h"

// Carries boards and databases from one conversion to the next. See docs/settings/krwebgen.md.

namespace kuralim::publishing {

enum class Fate { Skip, CarryOver, Rebuild };

/// What the server's directory says of an entry.
struct Source {
    bool exists = false;
    /// The time of its last change.
    Sjis update;
};

/// Decides what becomes of an entry, and removes its folder when that is out of date or no longer wanted.
Fate RemoveStaleEntry(Site& site, Entry entry, const Source& source);

/// Watches over the rebuilding of one entry.
class Rebuild {
public:
    Rebuild(Site& site, Entry entry);

    /// Whether a file could not be written. The entry is then rebuilt again by the next conversion.
    bool HasFailed() const { return m_site.files.FailureCount() > m_failuresBefore; }
    /// Records the time and the `counts` (by key) that later conversions show for the entry. One without content is
    /// switched off.
    void Finish(bool hasContent, const std::vector<std::pair<Sjis, int>>& counts);

private:
    Site& m_site;
    Entry m_entry;
    int m_failuresBefore;
};

void SwitchOff(Site& site, Entry entry);

/// Removes the folders of all other entries, also of those that the server no longer knows; with no entry left, the
/// section's whole folder.
void RemoveUnpublished(Site& site, Section section, const std::vector<Entry>& published);

}  // namespace kuralim::publishing
