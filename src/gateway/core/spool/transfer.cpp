#include "gateway/core/spool/transfer.h"

#include "base/format.h"
#include "gateway/core/mail/outgoing_mail.h"

namespace kuralim::gateway {

void Transfer::ComplainCannotRead(const Path& file) const {
    Complain(Format("\n%s\nを読み込むことができません。", file));
}

void Transfer::ComplainCannotWrite(const Path& file) const {
    Complain(CannotWriteText(file));
}

std::optional<FileLock> Transfer::LockSpool() const {
    const Path file = settings.spoolPath / "POSTMAN.LCK";
    Result<FileLock> lock = FileLock::Acquire(file);
    if (!lock) {
        ComplainCannotWrite(file);
        return std::nullopt;
    }
    return std::move(*lock);
}

TransferLog StartTransferLog(const GatewaySettings& settings, const Clock& clock) {
    TransferLog log = TransferLog::OpenTransferLog(settings.logDir, settings.logLevel, clock);
    log.WriteTransferLog(kMailerLine);
    return log;
}

Sjis CannotWriteText(const Path& file) {
    return Format("\n%s\nに書き込むことができません。", file);
}

}  // namespace kuralim::gateway
