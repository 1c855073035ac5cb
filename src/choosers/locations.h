#pragma once

#include <QString>
#include <vector>

#include "choosers/folder_host.h"

namespace kuralim::choosers {

/// A top folder that the location dialog offers.
struct Location {
    enum class Kind { Removable, Fixed, NetworkDrive, Disc, Share, Computer };

    Kind kind = Kind::Fixed;
    QString text;
    Path root;
};

/// [Editer] DefEtcFolder, without a separator at its end.
Path DefaultOtherFolder(const FolderPlaces& places);

/// The default folder; its drive when it is missing there; the host's fall-back folder when none is set.
Path StartFolder(const FolderPlaces& places);

/// The drives, then the shares that hold the school's folders and can be reached, then this computer's own tree.
std::vector<Location> ListLocations(const FolderPlaces& places);

/// The folders from `root` down to `folder`, both included.
std::vector<Path> StepsTo(const Path& root, const Path& folder);

}  // namespace kuralim::choosers
