#pragma once

#include "desktop/application.h"

namespace kuralim::gateway {

/// POSTMAN with its window. The one argument is the number of the teacher who is logged in.
class CMailTransferApp : public desktop::Application {
public:
    CMailTransferApp(int& argc, char** argv) : Application(argc, argv, "POSTMAN") {}

    /// Runs the program and gives its exit code.
    int InitInstance();
};

}  // namespace kuralim::gateway
