#include "viewer/app.h"

#include "desktop/window_names.h"
#include "viewer/frame/main_frame.h"

namespace kuralim::viewer {

CKrbrowsApp::CKrbrowsApp(int& argc, char** argv) : Application(argc, argv, "KRBROWS") {}

CKrbrowsApp::~CKrbrowsApp() = default;

bool CKrbrowsApp::InitInstance() {
    if (!ClaimSingleInstance(desktop::kViewerWindowClass)) {
        return false;
    }
    m_document = std::make_unique<CKrbrowsDoc>(ParseCommandLine(Arguments()), LoadSettings());
    m_frame = std::make_unique<CMainFrame>(*m_document);
    return m_frame->Start();
}

}  // namespace kuralim::viewer
