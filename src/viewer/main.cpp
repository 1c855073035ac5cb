#include "viewer/app.h"

int main(int argc, char** argv) {
    kuralim::viewer::CKrbrowsApp app(argc, argv);
    return app.InitInstance() ? app.exec() : 0;
}
