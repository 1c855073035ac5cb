#include "gateway/ui/account/settings_app.h"

int main(int argc, char** argv) {
    return kuralim::gateway::CMailSettingsApp(argc, argv).InitInstance();
}
