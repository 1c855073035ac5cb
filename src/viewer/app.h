#pragma once

#include <memory>

#include "desktop/application.h"

namespace kuralim::viewer {

class CMainFrame;
struct CKrbrowsDoc;

/// KRBROWS: shows the one note named on its command line.
class CKrbrowsApp : public desktop::Application {
public:
    CKrbrowsApp(int& argc, char** argv);
    ~CKrbrowsApp() override;

    /// False when the process is to end: another viewer runs, or the note cannot be opened.
    bool InitInstance();

private:
    std::unique_ptr<CKrbrowsDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
};

}  // namespace kuralim::viewer
