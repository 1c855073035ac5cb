#pragma once

#include "choosers/folder_host.h"

// Which folder a chooser shows at its start and after a place button. Failures are told through the host.
namespace kuralim::choosers {

enum class Place { Everyone, Mine, Other };

struct ChooserPosition {
    Place place = Place::Other;
    Path folder;
    /// The folder in which the list offers no way up; may be empty.
    Path root;
};

/// The picture chooser creates my folder and passes over a locked folder in silence; the media chooser does neither.
enum class ChooserKind { Pictures, Media };

/// The remembered folder if it can be listed, else each place once, else the host's fall-back folder.
ChooserPosition FindInitialFolder(FolderHost& host, ChooserKind kind, QWidget* parent);

ChooserPosition FindEveryoneFolder(const FolderHost& host);

/// Everyone's folder when my folder is missing and cannot be made.
ChooserPosition FindMyFolder(FolderHost& host, QWidget* parent);

}  // namespace kuralim::choosers
