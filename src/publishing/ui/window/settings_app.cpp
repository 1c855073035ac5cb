#include "publishing/ui/window/settings_app.h"

#include <cstdlib>

#include "base/places.h"
#include "desktop/window_link.h"
#include "formats/shared_folders.h"
#include "publishing/ui/window/controls.h"
#include "publishing/ui/window/main_dialog.h"

namespace kuralim::publishing {

int CWebPublishApp::InitInstance() {
    if (!ClaimSingleInstance(applicationName())) {
        return EXIT_SUCCESS;
    }
    GuardSharedFolders(ProgramFolder());
    const WebPaths paths = WebPaths::Find(ProgramFolder());
    if (const std::optional<Sjis> fault = paths.FindFault()) {
        Warn(nullptr, *fault);
        return EXIT_FAILURE;
    }
    WorkCopy work(paths);
    if (!work.Load()) {
        Warn(nullptr, CannotOpenText(paths.SettingsFile()));
        return EXIT_FAILURE;
    }
    CWebPublishDlg window(work);
    const desktop::WindowLink link(window, applicationName());
    connect(&window, &QDialog::finished, this, [] { exit(EXIT_SUCCESS); });
    window.show();
    return exec();
}

}  // namespace kuralim::publishing
