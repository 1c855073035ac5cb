#pragma once

#include <chrono>

#include "base/ini_text.h"
#include "base/result.h"
#include "formats/admin_paths.h"

namespace kuralim::gateway {

enum class SmtpAuthMethod { None = 0, Login = 1, Plain = 2, CramMd5 = 3 };
enum class MailServer { Smtp, Pop3 };

/// The school's account with its provider: NOTESYS.INI [Internet], with the defaults filled in.
struct MailAccount {
    static MailAccount Read(const IniText& system);

    Sjis smtpHost;
    std::uint16_t smtpPort = 25;
    Sjis pop3Host;
    std::uint16_t pop3Port = 110;
    Sjis address;
    Sjis user;
    Sjis password;
    Sjis heloName;
    bool popBeforeSmtp = false;
    SmtpAuthMethod smtpAuth = SmtpAuthMethod::None;
    std::chrono::milliseconds timeout = std::chrono::minutes(1);
    /// A server that has spoken TLS once, or that the teacher said must, gets nothing from then on without it: one
    /// that offers none all of a sudden may be a relay that took the offer out.
    bool smtpNeedsTls = false;
    bool pop3NeedsTls = false;

    /// With what the servers taught since the account was read, so that a later exchange of the same run asks as
    /// much as the next run will.
    MailAccount WithTlsLearned(const Path& systemFile) const;
};

/// Remembers in [Internet] SMTPTLS or POP3TLS that the server spoke TLS. Only the settings program clears it.
Status RememberTls(const Path& systemFile, MailServer server);

/// [Internet] LogFile: 0 no transfer log, 1 commands and replies, 2 the mail too. The gateway and the settings
/// program read it here alike, so that the window shows what is in force: without the key, no log.
int TransferLogLevel(const IniText& system);

/// The stored form of PASS. Unlike a user's password it is padded with blanks. Empty stays empty.
Sjis StoredPasswordEncode(const Sjis& password);
/// Empty when the stored text is damaged.
Sjis StoredPasswordDecode(const Sjis& stored);

/// The same account as the settings program shows and writes it: texts as typed, and no defaults.
struct AccountForm {
    static AccountForm Read(const IniText& system);

    /// Whether every text, the password included, has a value.
    bool IsComplete() const;
    /// Also enters the address in the shared address book, and remembers the one it replaces for the other schools.
    /// Gives the file that could not be written, if any.
    std::optional<Path> Save(const AdminPaths& paths) const;

    Sjis pop3Host;
    Sjis smtpHost;
    Sjis address;
    Sjis user;
    Sjis password;
    Sjis smtpPort;
    Sjis pop3Port;
    bool popBeforeSmtp = false;
    /// Without the key, the school is offered no SMTP authentication.
    std::optional<SmtpAuthMethod> smtpAuth;
    bool smtpNeedsTls = false;
    bool pop3NeedsTls = false;
    /// Where the teacher took the mark off: nothing else clears it, not a form shown before a server spoke TLS.
    bool smtpTlsUnticked = false;
    bool pop3TlsUnticked = false;
};

}  // namespace kuralim::gateway
