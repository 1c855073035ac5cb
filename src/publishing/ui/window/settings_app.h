#pragma once

#include "desktop/application.h"

namespace kuralim::publishing {

/// KRWEBSET: chooses what is published and runs the converter.
class CWebPublishApp : public desktop::Application {
public:
    CWebPublishApp(int& argc, char** argv) : Application(argc, argv, "KRWEBSET") {}

    /// Runs the program and gives its exit code.
    int InitInstance();
};

}  // namespace kuralim::publishing
