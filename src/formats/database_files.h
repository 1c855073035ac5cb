#pragma once

#include <compare>
#include <optional>
#include <vector>

#include "base/path.h"
#include "base/result.h"
#include "formats/tagged_record.h"

// Reads the databases straight from the server's folders, without a lock and without changing anything.

namespace kuralim {

/// Names an entry of a database: a parent (minor 0) or one of its children.
struct EntryNumber {
    int major = 0;
    int minor = 0;

    bool IsParent() const { return minor == 0; }
    EntryNumber Parent() const { return {major, 0}; }
    /// Such as "C0012003"; the note's file is this name and ".NTD".
    Sjis NoteName() const;
    /// Nothing unless the name is "C" or "c" and seven digits, with a parent number above 0.
    static std::optional<EntryNumber> FromNoteName(const Sjis& name);

    friend auto operator<=>(const EntryNumber&, const EntryNumber&) = default;
};

/// Short names have four digits.
constexpr int kMaxDatabaseGroups = 9999;

/// DB\DATABASE.INI below the data root.
Path DatabaseDirectoryFile(const Path& dataRoot);
/// The section of that file which describes a database.
Sjis DatabaseSection(int group);
/// Below the data root this holds DB2.PG and MAP.TAG; below the network root, the notes and MAP.PNG.
Path DatabaseFolder(const Path& root, const Sjis& shortName);

/// One section of the directory file.
struct DatabaseInfo {
    int group = 0;
    Sjis name;
    Sjis kanaName;
    Sjis shortName;  ///< Empty when the file's value is not one plain name.
    Sjis subject;
    Sjis grade;
    Sjis schoolName;
    Sjis schoolTel;
    Sjis createDate;  ///< YYYYMMDD.
    Sjis update;      ///< The time of the last change as 14 digits; may be empty.
    int parents = 0;  ///< Total_Oya; like Total_Ko it includes entries marked deleted.
    int children = 0;
    bool markedDeleted = false;
    bool opensOnMap = false;
};

/// One element for each group number from 1 to GroupCount; a number without a database has empty names.
std::vector<DatabaseInfo> ReadDatabaseDirectory(const Path& dataRoot);

/// Every record of the folder's DB2.PG, in page and slot order. The server may be writing: what is torn or damaged is
/// left out.
Result<std::vector<TaggedRecord>> ReadPageStore(const Path& folder);

struct DatabaseEntry {
    EntryNumber number;  ///< From the FILE tag.
    TaggedRecord tags;

    bool IsDeleted() const { return tags.Number("DELF") != 0; }
};

/// The records that name a note, each entry once, ordered by number, so that a parent is followed by its children.
/// Entries marked deleted and children without a parent are included.
Result<std::vector<DatabaseEntry>> ReadDatabaseEntries(const Path& folder);

}  // namespace kuralim
