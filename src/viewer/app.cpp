#include "viewer/app.h"

#include "base/places.h"
#include "desktop/window_names.h"
#include "formats/shared_folders.h"
#include "viewer/frame/main_frame.h"
#include "viewer/start_drawing.h"

namespace kuralim::viewer {
namespace {

/// Passes `argc` on, so that the drawing is decoded while the base class is made.
int& BeginDecoding(int& argc, char** argv) {
    BeginDecodingStartDrawing(argc, argv);
    return argc;
}

}  // namespace

CKrbrowsApp::CKrbrowsApp(int& argc, char** argv) : Application(BeginDecoding(argc, argv), argv, "KRBROWS") {}

CKrbrowsApp::~CKrbrowsApp() = default;

bool CKrbrowsApp::InitInstance() {
    if (!ClaimSingleInstance(desktop::kViewerWindowClass)) {
        return false;
    }
    GuardSharedFolders(ProgramFolder());
    m_document = std::make_unique<CKrbrowsDoc>(ParseCommandLine(Arguments()), LoadSettings());
    m_frame = std::make_unique<CMainFrame>(*m_document);
    // Also before the event loop begins, while the start page is reported.
    OnTerminate([this] { m_frame->close(); });
    return m_frame->Start();
}

}  // namespace kuralim::viewer
