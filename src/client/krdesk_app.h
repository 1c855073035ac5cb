#pragma once

#include "desktop/application.h"

namespace kuralim::client {

/// The client program. Its one optional argument is the number of the user to log in: grade, class and seat.
class CKrdeskApp : public desktop::Application {
public:
    CKrdeskApp(int& argc, char** argv) : Application(argc, argv, "KRDESK") {}

    /// Gives the exit code.
    int Run();
};

}  // namespace kuralim::client
