#include "gateway/core/spool/exchange.h"

#include <sys/resource.h>
#include <unistd.h>

#include <ostream>

#include "formats/shared_folders.h"
#include "gateway/core/settings/gateway_settings.h"
#include "gateway/core/spool/fetching.h"
#include "gateway/core/spool/inbox.h"
#include "gateway/core/spool/outbox.h"

namespace kuralim::gateway {
namespace {

class ConsoleWatcher : public Watcher {
public:
    ConsoleWatcher(std::ostream& errors, const TransferLog& log) : m_errors(errors), m_log(log) {}

    void Complain(const Sjis&, const Sjis& text) override {
        const Sjis line = text.Trimmed().Replaced("\n", " ");
        m_errors << line << '\n';
        m_log.WriteTransferLog(line);
        m_complained = true;
    }
    void ShowProgress(const Sjis&) override {}
    bool Complained() const { return m_complained; }

private:
    std::ostream& m_errors;
    const TransferLog& m_log;
    bool m_complained = false;
};

}  // namespace

int RunExchange(const Path& programFolder, std::ostream& errors) {
    GuardSharedFolders(programFolder);
    const GatewaySettings settings = LoadSettings(programFolder);
    if (const Sjis missing = MissingSchoolMessage(settings.paths); !missing.empty()) {
        errors << missing.Replaced("\n\n", "\n") << '\n';
        return EXIT_FAILURE;
    }
    const TransferLog log = StartTransferLog(settings, SystemClock());
    ConsoleWatcher watcher(errors, log);
    const Transfer transfer{settings, log, watcher, SystemClock()};
    // Each step takes the lock: one that cannot be had is told once, and then no step is tried.
    if (!transfer.LockSpool()) {
        return EXIT_FAILURE;
    }
    Outbox(transfer).BuildSendList(ListKind::Waiting);
    FetchMail(transfer);
    Inbox(transfer).BuildReceiveList(ListKind::Waiting);
    return watcher.Complained() ? EXIT_FAILURE : EXIT_SUCCESS;
}

void LowerThreadPriority() {
    constexpr int kIdleNiceness = 19;
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kIdleNiceness);
}

}  // namespace kuralim::gateway
