#include <iostream>

#include "base/places.h"
#include "formats/hand_edited_files.h"
#include "gateway/core/spool/exchange.h"

// What the server starts at the gateway's times: the exchange of POSTMAN --exchange, without the windows and their
// libraries, so that a server needs no desktop.
int main() {
    using namespace kuralim;
    CheckHandEditedFiles();
    gateway::LowerThreadPriority();
    return gateway::RunExchange(ProgramFolder(), std::cerr);
}
