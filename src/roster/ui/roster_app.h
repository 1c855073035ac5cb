#pragma once

#include "desktop/application.h"

namespace kuralim::roster {

/// KRROSTR, the roster manager.
class CRosterApp : public desktop::Application {
public:
    CRosterApp(int& argc, char** argv) : Application(argc, argv, "KRROSTR") {}

    /// Runs the program and gives its exit code.
    int InitInstance();
};

}  // namespace kuralim::roster
