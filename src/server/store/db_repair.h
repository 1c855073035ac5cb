#pragma once

#include "server/store/db_store.h"
#include "server/store/group_settings.h"

namespace kuralim::server {

/// Brings the texts and index records of an open store into step with the note files, which count as the truth and
/// are never touched. Every finding goes to the debug log; without `mend` that is all.
///
/// False when a write failed, or when the notes seem out of reach, in which case nothing is changed. The totals and
/// use counts are the caller's to count afterwards.
bool repair_entries(Server& server, const GroupSettings& group, db_store& store, bool mend);

}  // namespace kuralim::server
