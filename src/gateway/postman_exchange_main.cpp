#include <sys/stat.h>

#include <iostream>

#include "base/places.h"
#include "formats/hand_edited_files.h"
#include "gateway/core/spool/exchange.h"

// What the server starts at the gateway's times: the exchange of POSTMAN --exchange, without the windows and their
// libraries, so that a server needs no desktop.
int main() {
    using namespace kuralim;
    // As the service's unit has it: run by hand or from cron, the spool, its lock and the logs must stay the group's,
    // or a teacher's POSTMAN can no longer write them.
    ::umask(002);
    CheckHandEditedFiles();
    gateway::LowerThreadPriority();
    return gateway::RunExchange(ProgramFolder(), std::cerr);
}
