#include "formats/admin_paths.h"

#include "base/profile.h"

namespace kuralim {

AdminPaths AdminPaths::Find(const Path& programFolder) {
    const Path adminFile = programFolder / "ADMINKIT.INI";
    const Path etcPath = Profile(adminFile).Get("System", "EtcPath");
    AdminPaths paths;
    paths.hasEtcPath = !etcPath.empty();
    paths.etcFolder = paths.hasEtcPath ? etcPath : programFolder;
    paths.systemFile = paths.etcFolder / kSystemFileName;
    paths.pathFile = paths.hasEtcPath ? adminFile : paths.systemFile;
    return paths;
}

Path AdminPaths::Folder(const Sjis& section, const Sjis& key, const Path& fallback) const {
    const Sjis folder = Profile(pathFile).Get(section, key);
    return folder.empty() ? fallback : Path(folder);
}

}  // namespace kuralim
