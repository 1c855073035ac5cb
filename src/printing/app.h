#pragma once

#include "desktop/application.h"

namespace kuralim::printing {

/// KRPRESS, which prints whole boards and databases straight from the server's folders.
class CBatchPrintApp : public desktop::Application {
public:
    CBatchPrintApp(int& argc, char** argv) : Application(argc, argv, "KRPRESS") {}

    /// Runs the program and gives its exit code.
    int InitInstance();
};

}  // namespace kuralim::printing
