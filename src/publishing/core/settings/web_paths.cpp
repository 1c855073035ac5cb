#include "publishing/core/settings/web_paths.h"

#include "base/files.h"
#include "base/format.h"

namespace kuralim::publishing {

WebPaths WebPaths::Find(const Path& programFolder) {
    const AdminPaths admin = AdminPaths::Find(programFolder);
    const SchoolPaths folders = SchoolPaths::Read(admin);
    return {.admin = admin,
            .dataRoot = folders.kuralimPath,
            .networkRoot = folders.networkPath,
            .siteRoot = folders.httpPath,
            .logFolder = folders.logDir};
}

std::optional<Sjis> WebPaths::FindFault() const {
    for (const Path& file : {admin.pathFile, admin.systemFile}) {
        if (!IsFile(file)) {
            return Format(" コンピュータ管理者へ\n %sが存在しません。 \n プログラムを終了いたします。", file) + "\n\n" +
                   admin.MissingSchool();
        }
    }
    const std::pair<Sjis, Path> folders[] = {
        {kKuralimPathKey, dataRoot}, {kNetworkPathKey, networkRoot}, {kHttpPathKey, siteRoot}, {kLogDirKey, logFolder}};
    for (const auto& [key, folder] : folders) {
        if (folder.empty() || !IsFolder(folder)) {
            return Format(" コンピュータ管理者へ\n %sに書かれたパスが存在しません。\n プログラムを終了いたします。",
                          key);
        }
    }
    return std::nullopt;
}

Sjis CannotOpenText(const Path& path) {
    return Format("%s をOPENすることができませんでした。", path);
}

}  // namespace kuralim::publishing
