#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "base/places.h"
#include "formats/hand_edited_files.h"
#include "server/host.h"
#include "server/service_manager.h"

using namespace kuralim;

int main() {
    CheckHandEditedFiles();
    std::signal(SIGPIPE, SIG_IGN);
    // Blocked before any thread exists, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    server::Host host;
    bool succeeded = false;
    std::thread server_thread([&] {
        if (host.start(ProgramFolder())) {
            server::report_status("READY=1");
            succeeded = host.serve();
        }
        kill(getpid(), SIGTERM);
    });
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server::report_status("STOPPING=1");
    host.request_stop();
    server_thread.join();
    return succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
}
