#include "roster/ui/roster_app.h"

int main(int argc, char** argv) {
    return kuralim::roster::CRosterApp(argc, argv).InitInstance();
}
