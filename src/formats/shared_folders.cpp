#include "formats/shared_folders.h"

#include <cstdio>

#include "base/beneath.h"
#include "base/profile.h"
#include "formats/admin_paths.h"
#include "formats/desk_settings.h"

namespace kuralim {

std::vector<Path> FindSharedFolders(const Path& programFolder) {
    const SchoolPaths school = SchoolPaths::Read(AdminPaths::Find(programFolder));
    const DeskSettings desk = DeskSettings::Read(Profile(programFolder / "KRDESKCL.INI"));
    std::vector<Path> folders;
    for (const Path& folder : {school.networkPath, school.noteDataPath, desk.config.networkPath,
                               desk.config.noteDataPath, desk.editer.objectLibPath}) {
        if (!folder.empty()) {
            folders.push_back(folder);
        }
    }
    return folders;
}

void GuardSharedFolders(const Path& programFolder) {
    SetSharedFolders(FindSharedFolders(programFolder));
    // The words name a file that a pupil may have named.
    OnRefusedFile([](const std::string& words) { std::fprintf(stderr, "%s\n", ShownSafely(words).c_str()); });
}

}  // namespace kuralim
