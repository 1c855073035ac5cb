#include "formats/admin_paths.h"

#include "base/files.h"
#include "base/format.h"
#include "base/profile.h"

namespace kuralim {

AdminPaths AdminPaths::Find(const Path& programFolder) {
    const Path adminFile = programFolder / "ADMINKIT.INI";
    const Path etcPath = Profile(adminFile).Get("System", "EtcPath");
    AdminPaths paths;
    paths.adminFile = adminFile;
    paths.hasEtcPath = !etcPath.empty();
    paths.etcFolder = paths.hasEtcPath ? etcPath : programFolder;
    paths.systemFile = paths.etcFolder / kSystemFileName;
    paths.pathFile = paths.hasEtcPath ? adminFile : paths.systemFile;
    return paths;
}

Sjis AdminPaths::MissingSchool() const {
    if (IsFile(systemFile)) {
        return {};
    }
    if (hasEtcPath) {
        return Format("%sの[System] EtcPathが指す%sに、NOTESYS.INIがありません。", adminFile, etcFolder);
    }
    return Format("%sがありません。先生のパソコンでは、kuralim-setup teacher が作ります。", adminFile);
}

Path AdminPaths::Folder(const Sjis& section, const Sjis& key, const Path& fallback) const {
    const Sjis folder = Profile(pathFile).Get(section, key);
    return folder.empty() ? fallback : Path(folder);
}

}  // namespace kuralim
