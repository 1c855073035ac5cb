#pragma once

#include "client/shell/lists/row_model.h"

// How every list of database entries shows them.
namespace kuralim::client {

/// With names shown, the author and the date stand in place of the keywords.
enum EntryColumn { kEntryNumber, kEntryChildren, kEntryKind, kEntryTitle, kEntryKeywordsOrAuthor, kEntryDate };

/// Stands in the place of a deleted entry's kind, so no kind may be called that.
inline constexpr char kDeletedKind[] = "消えた**";
/// Not 0 on a child whose parent is deleted. The client adds it.
inline constexpr Tag kParentDeletedTag = "OYDF";

inline constexpr char kParentPicture[] = "databases/parent";
inline constexpr char kFamilyPicture[] = "databases/family";
inline constexpr char kChildPicture[] = "databases/child";

std::vector<Column> EntryColumns(bool showNames);
/// Its id is the entry's note name.
Row EntryRow(const CTagRecord& entry, bool showNames);
Sjis EntrySortKey(const CTagRecord& entry, int column, const Sjis& shownText);

}  // namespace kuralim::client
