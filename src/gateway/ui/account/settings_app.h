#pragma once

#include "desktop/application.h"

namespace kuralim::gateway {

/// POSTCFG, the gateway's settings program.
class CMailSettingsApp : public desktop::Application {
public:
    CMailSettingsApp(int& argc, char** argv) : Application(argc, argv, "POSTCFG") {}

    /// Runs the program and gives its exit code.
    int InitInstance();
};

}  // namespace kuralim::gateway
