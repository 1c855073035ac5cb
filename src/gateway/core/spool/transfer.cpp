#include "gateway/core/spool/transfer.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include "base/format.h"
#include "gateway/core/mail/outgoing_mail.h"

namespace kuralim::gateway {
namespace {

Sjis UserName(uid_t user) {
    const passwd* entry = ::getpwuid(user);
    return entry ? Sjis::FromUtf8(entry->pw_name) : Format("%u", user);
}

Sjis GroupName(gid_t group) {
    const struct group* entry = ::getgrgid(group);
    return entry ? Sjis::FromUtf8(entry->gr_name) : Format("%u", group);
}

}  // namespace

void Transfer::ComplainCannotRead(const Path& file) const {
    Complain(Format("\n%s\nを読み込むことができません。", file));
}

void Transfer::ComplainCannotWrite(const Path& file) const {
    Complain(CannotWriteSpoolText(file));
}

void Transfer::RememberTls(MailServer server) const {
    if (!gateway::RememberTls(settings.paths.systemFile, server)) {
        // Without it the next run would hand the password to a server that no longer offers TLS.
        log.WriteNotice(Format("%s:暗号化したことを%sに書き込めませんでした。",
                               server == MailServer::Smtp ? "SMTP" : "POP3", settings.paths.systemFile));
    }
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

Sjis CannotWriteSpoolText(const Path& file) {
    // Whoever ran an exchange by hand with another umask, or as root, leaves the spool so; the next one, on any PC,
    // cannot write there.
    struct stat about {};
    Path shown = file;
    if (::stat(shown.Native().c_str(), &about) != 0) {
        shown = file.Parent();
        if (::stat(shown.Native().c_str(), &about) != 0) {
            return CannotWriteText(file);
        }
    }
    const Path folder = file.Parent();
    return CannotWriteText(file) +
           Format(
               "\n\n%s は持ち主が %s、グループが %s、権限が %04o です。\nサーバのパソコンで root として\n"
               "chown -R kuralim:kuralim '%s' &&\nchmod -R ug+rwX '%s'\nを実行してください。",
               shown.Leaf(), UserName(about.st_uid), GroupName(about.st_gid), about.st_mode & 07777, folder, folder);
}

}  // namespace kuralim::gateway
