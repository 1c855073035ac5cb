#pragma once

#include <optional>

#include "formats/admin_paths.h"

namespace kuralim::printing {

/// Where the server keeps the boards and databases, as this computer reaches them.
struct SchoolFolders {
    static SchoolFolders Find(const Path& programFolder);

    /// Why the program cannot work here, worded for the administrator.
    std::optional<Sjis> FindFault() const;

    AdminPaths admin;
    Path dataRoot;     ///< The directories, the board files and the page stores.
    Path networkRoot;  ///< The notes and the maps' pictures.
};

}  // namespace kuralim::printing
