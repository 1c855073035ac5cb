#include "gateway/ui/account/settings_app.h"

#include "base/places.h"
#include "desktop/mascot_box.h"
#include "formats/shared_folders.h"
#include "gateway/core/settings/gateway_settings.h"
#include "gateway/ui/account/settings_dialog.h"
#include "pictures/qt_text.h"

namespace kuralim::gateway {

int CMailSettingsApp::InitInstance() {
    GuardSharedFolders(ProgramFolder());
    const AdminPaths paths = AdminPaths::Find(ProgramFolder());
    if (const Sjis missing = MissingSchoolMessage(paths); !missing.empty()) {
        desktop::ShowMessage(nullptr, "エラー", ToQt(missing));
        return -1;
    }
    CMailSettingsDlg window(paths);
    connect(&window, &QDialog::finished, this, [] { exit(0); });
    window.show();
    return exec();
}

}  // namespace kuralim::gateway
