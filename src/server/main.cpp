#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/places.h"
#include "formats/hand_edited_files.h"
#include "server/core/log.h"
#include "server/host.h"
#include "server/service_manager.h"

using namespace kuralim;

namespace {

constexpr int kHeaps = 4;
constexpr std::chrono::seconds kTrimPause(2);
/// A fiftieth of a core over the pause: more than 400 idle sessions take, less than a lesson of 40.
constexpr std::chrono::milliseconds kBusyCpu(40);
/// Pauses without work before a trim, so that a lesson's lulls are not taken for its end.
constexpr int kIdlePauses = 3;

std::chrono::microseconds CpuTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto of = [](const timeval& time) {
        return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
    };
    return of(usage.ru_utime) + of(usage.ru_stime);
}

/// Hands back to the system what a burst of commands freed once the server is idle again: glibc returns only the top
/// of each heap by itself, and a trim while sessions work would hold up all of them.
void TrimHeaps(const std::stop_token& stop) {
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    auto before = CpuTime();
    bool isTrimmed = true;
    int idlePauses = 0;
    while (!stop.stop_requested()) {
        woken.wait_for(lock, stop, kTrimPause, [] { return false; });
        const auto now = CpuTime();
        if (now - before >= kBusyCpu) {
            isTrimmed = false;
            idlePauses = 0;
        } else if (++idlePauses >= kIdlePauses && !isTrimmed) {
            malloc_trim(0);
            isTrimmed = true;
        }
        before = CpuTime();
    }
}

}  // namespace

int main() {
    // glibc gives each busy thread a heap of its own and returns little of it; with a thread for each connection, a
    // burst of posts left the server holding gigabytes. A few heaps shared by all keep it to what is in use.
    mallopt(M_ARENA_MAX, kHeaps);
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
    // The heaps are only trimmed sooner by it.
    std::jthread trimmer;
    std::thread server_thread;
    try {
        trimmer = std::jthread(TrimHeaps);
    } catch (const std::system_error&) {
    }
    try {
        server_thread = std::thread([&] {
            if (host.start(ProgramFolder())) {
                server::report_status("READY=1");
                succeeded = host.serve();
            }
            kill(getpid(), SIGTERM);
        });
    } catch (const std::system_error&) {
        server::admin_message("メモリーが足りないため、クラリムサーバを起動できません。\nKuralimを終了いたします。");
        return EXIT_FAILURE;
    }
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server::report_status("STOPPING=1");
    host.request_stop();
    server_thread.join();
    return succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
}
