#pragma once

#include <optional>

#include "formats/admin_paths.h"

namespace kuralim::publishing {

/// Where the converter and its settings program find the school, and where the site goes.
struct WebPaths {
    static WebPaths Find(const Path& programFolder);

    /// The message to the administrator when a file or folder is missing. Nothing may be written or deleted then.
    std::optional<Sjis> FindFault() const;
    Path SettingsFile() const { return admin.etcFolder / "KRWEBGEN.INI"; }
    /// Held throughout a conversion. One that cron has started would otherwise go on writing names that a teacher has
    /// just hidden, and then mark the entry as up to date.
    Path LockFile() const { return admin.etcFolder / "KRWEBGEN.LCK"; }
    Path WorkCopyFile() const { return admin.etcFolder / "KRWEBGEN.IN1"; }

    AdminPaths admin;
    Path dataRoot;
    Path networkRoot;
    Path siteRoot;
    Path logFolder;
};

Sjis CannotOpenText(const Path& path);

}  // namespace kuralim::publishing
