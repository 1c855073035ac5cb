#include "desktop/image_workers.h"
#include "roster/ui/roster_app.h"

int main(int argc, char** argv) {
    return kuralim::desktop::EndOfRun(kuralim::roster::CRosterApp(argc, argv).InitInstance());
}
