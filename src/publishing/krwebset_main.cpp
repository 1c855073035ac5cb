#include "publishing/ui/window/settings_app.h"

int main(int argc, char** argv) {
    return kuralim::publishing::CWebPublishApp(argc, argv).InitInstance();
}
