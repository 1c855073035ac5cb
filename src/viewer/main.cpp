#include "desktop/image_workers.h"
#include "viewer/app.h"

int main(int argc, char** argv) {
    kuralim::viewer::CKrbrowsApp app(argc, argv);
    return kuralim::desktop::EndOfRun(app.InitInstance() ? app.exec() : 0);
}
