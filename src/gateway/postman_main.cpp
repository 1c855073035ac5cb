#include <iostream>
#include <string_view>

#include "base/places.h"
#include "desktop/image_workers.h"
#include "gateway/core/spool/exchange.h"
#include "gateway/ui/window/transfer_app.h"

int main(int argc, char** argv) {
    using namespace kuralim;
    if (argc == 2 && std::string_view(argv[1]) == "--exchange") {
        gateway::LowerThreadPriority();
        return gateway::RunExchange(ProgramFolder(), std::cerr);
    }
    return desktop::EndOfRun(gateway::CMailTransferApp(argc, argv).InitInstance());
}
