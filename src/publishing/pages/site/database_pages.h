#pragma once

#include <vector>

#include "formats/database_files.h"
#include "formats/map_settings.h"
#include "publishing/core/settings/privacy.h"

// The list and the map of one database, as text.

namespace kuralim::publishing {

struct Information {
    DatabaseEntry entry;
    /// Whether its note is on the site. If not, it is shown without a link.
    bool converted = false;

    Sjis Folder() const { return entry.number.NoteName().Lower(); }
    /// The attribute that opens its note, if it has one.
    Sjis Href() const;
};

/// A parent with the children that are shown.
struct Family {
    Information parent;
    std::vector<Information> children;
    /// The number shown beside the parent. Like the database's totals it includes deleted children.
    int childCount = 0;
};

/// Leaves out what is deleted, with its children, and children without a parent. `entries` are in order.
std::vector<Family> GroupEntries(const std::vector<DatabaseEntry>& entries);

struct DatabasePages {
    DatabaseInfo database;
    std::vector<Family> families;
    Privacy privacy;
    bool excludeRobots = false;
    Sjis headerTemplate;
    /// Escaped.
    Sjis exitAddress;

    /// The table with the name, the counts, the exit button and `furtherButton`.
    Sjis Heading(const Sjis& furtherButton) const;
};

/// The name by which the site shows a database.
Sjis DisplayName(const DatabaseInfo& database);
Sjis HeadingButton(const Sjis& address, const Sjis& picture, const Sjis& label);
/// The picture that tells whether a parent has children.
Sjis ParentMark(const Family& family);

Sjis WriteDatabaseIndexPage(const DatabasePages& pages, bool linksMap);

struct MapLook {
    MapSettings settings;
    /// Whether img/MAP.PNG lies beside the page.
    bool hasBackground = false;
};

Sjis WriteDatabaseMapPage(const DatabasePages& pages, const MapLook& look, bool linksList);

}  // namespace kuralim::publishing
