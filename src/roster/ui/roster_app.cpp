#include "roster/ui/roster_app.h"

#include "base/places.h"
#include "desktop/mascot_box.h"
#include "formats/admin_paths.h"
#include "formats/shared_folders.h"
#include "pictures/qt_text.h"
#include "roster/ui/main_dialog.h"

namespace kuralim::roster {

int CRosterApp::InitInstance() {
    GuardSharedFolders(ProgramFolder());
    School school = School::Locate(ProgramFolder());
    if (school.version <= 0) {
        desktop::ShowMessage(nullptr, "確認", "クラリムのバージョンが確認できません。\n名簿管理を終了します。");
        return 0;
    }
    if (const Sjis missing = AdminPaths::Find(ProgramFolder()).MissingSchool(); !missing.empty()) {
        desktop::ShowMessage(nullptr, "確認", ToQt("コンピュータ管理者へ\n" + missing + "\n名簿管理を終了します。"));
        return 1;
    }
    CRosterMainDlg window(std::move(school), SystemClock());
    connect(&window, &QDialog::finished, this, [] { exit(0); });
    window.OnInitDialog();
    return exec();
}

}  // namespace kuralim::roster
