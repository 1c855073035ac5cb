#pragma once

#include <optional>

#include "base/locks.h"
#include "gateway/core/provider/transfer_log.h"
#include "gateway/core/settings/gateway_settings.h"

namespace kuralim::gateway {

/// Whoever watches a transfer: the window, or the console. Called on the thread that does the work.
class Watcher {
public:
    virtual ~Watcher() = default;
    virtual void Complain(const Sjis& caption, const Sjis& text) = 0;
    virtual void ShowProgress(const Sjis& text) = 0;
};

/// What every step of a transfer works with.
struct Transfer {
    void Complain(const Sjis& text) const { watcher.Complain("確認", text); }
    void ComplainCannotRead(const Path& file) const;
    void ComplainCannotWrite(const Path& file) const;
    /// Notes in the settings that the account's server spoke TLS, so that it must from now on.
    void RememberTls(MailServer server) const;
    /// Waits until no gateway on any PC works on the spool. Complains when the lock cannot be had.
    std::optional<FileLock> LockSpool() const;

    const GatewaySettings& settings;
    const TransferLog& log;
    Watcher& watcher;
    const Clock& clock;
    /// The teacher's five-digit number, which marks what was done by hand.
    Sjis operatorMark;
};

/// Opens the day's log and notes the start.
TransferLog StartTransferLog(const GatewaySettings& settings, const Clock& clock);

Sjis CannotWriteText(const Path& file);
/// CannotWriteText for the spool and its logs, with who owns the file (or its folder, where it is missing), its mode
/// and the commands that give the folder back to the school.
Sjis CannotWriteSpoolText(const Path& file);

}  // namespace kuralim::gateway
