#include "printing/app.h"

#include <cstdlib>

#include "base/places.h"
#include "desktop/look.h"
#include "desktop/screen_fit.h"
#include "desktop/window_link.h"
#include "devices/printer.h"
#include "formats/shared_folders.h"
#include "printing/job/messages.h"
#include "printing/window/main_dialog.h"

namespace kuralim::printing {

int CBatchPrintApp::InitInstance() {
    setWindowIcon(desktop::PictureIcon("print/batch"));
    const SchoolFolders folders = SchoolFolders::Find(ProgramFolder());
    if (const std::optional<Sjis> fault = folders.FindFault()) {
        ShowMessage(nullptr, *fault);
        return EXIT_FAILURE;
    }
    GuardSharedFolders(ProgramFolder());
    desktop::WordPrintingLackOfMemory(kLackOfMemory);
    const DeskSettingsSource settings;
    CBatchPrintDlg window(folders, settings, desktop::OpenDefaultPrinter);
    const desktop::WindowLink link(window, applicationName());
    OnTerminate([&window] { window.RequestStop(); });
    connect(&window, &QDialog::finished, this, [] { exit(EXIT_SUCCESS); });
    desktop::FitOnScreen(window, window.sizeHint());
    window.show();
    return exec();
}

}  // namespace kuralim::printing
