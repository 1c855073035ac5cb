#include "desktop/image_workers.h"
#include "gateway/ui/account/settings_app.h"

int main(int argc, char** argv) {
    return kuralim::desktop::EndOfRun(kuralim::gateway::CMailSettingsApp(argc, argv).InitInstance());
}
