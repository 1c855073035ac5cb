#include "formats/admin_paths.h"

#include "base/files.h"
#include "base/format.h"
#include "base/profile.h"

namespace kuralim {

AdminPaths AdminPaths::Find(const Path& programFolder) {
    const Path adminFile = programFolder / "ADMINKIT.INI";
    const Path etcPath = Profile(adminFile).Get("System", "EtcPath");
    AdminPaths paths;
    paths.programFolder = programFolder;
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

SchoolPaths SchoolPaths::Read(const AdminPaths& where, SchoolPathRules rules) {
    const std::shared_ptr<const IniText> file = Profile(where.pathFile).Read();
    std::shared_ptr<const IniText> besideProgram;
    if (rules.programFolderFileStandsIn && where.pathFile == where.adminFile) {
        besideProgram = Profile(where.programFolder / kSystemFileName).Read();
    }
    const auto folder = [&](const Sjis& section, const Sjis& key, const Path& fallback = {}) {
        const std::optional<Sjis> found = file->Find(section, key);
        Sjis given = found.value_or(Sjis());
        if (given.empty() && besideProgram) {
            given = besideProgram->Get(section, key);
        }
        if (given.empty()) {
            // The server's defaults are for a key that is not there; one that is empty stays empty, and it refuses it.
            return found && rules.dataRootStandsIn ? Path() : fallback;
        }
        const Path path(given);
        return path.IsAbsolute() ? path : where.programFolder / path;
    };
    SchoolPaths paths;
    paths.kuralimPath = folder("System", kKuralimPathKey);
    const Path dataRoot = rules.dataRootStandsIn ? paths.kuralimPath : Path();
    paths.networkPath = folder("System", kNetworkPathKey, dataRoot);
    paths.homePath = folder("System", kHomePathKey, dataRoot);
    paths.noteDataPath =
        folder("System", kNoteDataPathKey, rules.dataRootStandsIn ? where.programFolder / "nothing" : Path());
    paths.spoolPath = folder("System", kSpoolPathKey);
    paths.httpPath = folder("System", kHttpPathKey);
    paths.logDir = folder("Syslog", kLogDirKey);
    paths.meiboDir = folder("Meibo", kMeiboDirKey);
    return paths;
}

}  // namespace kuralim
