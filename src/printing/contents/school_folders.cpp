#include "printing/contents/school_folders.h"

#include "base/files.h"
#include "base/format.h"

namespace kuralim::printing {

SchoolFolders SchoolFolders::Find(const Path& programFolder) {
    const AdminPaths admin = AdminPaths::Find(programFolder);
    const SchoolPaths folders = SchoolPaths::Read(admin);
    return {admin, folders.kuralimPath, folders.networkPath};
}

std::optional<Sjis> SchoolFolders::FindFault() const {
    if (!IsFile(admin.systemFile)) {
        return Format(" コンピュータ管理者へ\n %s にノートサーバーがみつかりません。\n プログラムを終了いたします。",
                      admin.etcFolder) +
               "\n\n" + admin.MissingSchool();
    }
    if (!IsFolder(dataRoot)) {
        return " コンピュータ管理者へ\n KuralimPathに書かれたパスが存在しません。\n プログラムを終了いたします。";
    }
    if (!IsFolder(networkRoot)) {
        return " コンピュータ管理者へ\n NetworkPathに書かれたパスが存在しません。\n プログラムを終了いたします。";
    }
    return std::nullopt;
}

}  // namespace kuralim::printing
