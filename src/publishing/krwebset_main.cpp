#include "desktop/image_workers.h"
#include "publishing/ui/window/settings_app.h"

int main(int argc, char** argv) {
    return kuralim::desktop::EndOfRun(kuralim::publishing::CWebPublishApp(argc, argv).InitInstance());
}
