#include "gateway/core/settings/mail_account.h"

#include <algorithm>

#include "base/format.h"
#include "base/profile.h"
#include "base/socket.h"
#include "formats/admin_paths.h"
#include "formats/base64.h"
#include "formats/japanese_text.h"
#include "formats/password.h"

namespace kuralim::gateway {
namespace {

constexpr char kSection[] = "Internet";

Sjis TlsKey(MailServer server) {
    return server == MailServer::Smtp ? "SMTPTLS" : "POP3TLS";
}

bool NeedsTls(const IniText& system, MailServer server) {
    return system.GetInt(kSection, TlsKey(server)) != 0;
}

Sjis ValueOr(const IniText& system, const Sjis& key, const Sjis& fallback) {
    const Sjis value = system.Get(kSection, key);
    return value.empty() ? fallback : value;
}

Status EnterInSharedAddressBook(const Profile& book, const Sjis& telephone, const Sjis& address) {
    const std::shared_ptr<const IniText> entries = book.Read();
    for (int member = 1; member <= entries->GetInt("System", "Count"); ++member) {
        if (const Sjis section = Format("Member %d", member); entries->Get(section, "SchoolTel") == telephone) {
            return book.Set(section, "Email", address);
        }
    }
    return {};
}

/// A number no port can have reaches nobody, rather than whatever port its low bits name.
std::uint16_t PortOr(const IniText& system, const Sjis& key, int fallback) {
    const int port = system.GetInt(kSection, key, fallback);
    return port > 0 && port <= UINT16_MAX ? static_cast<std::uint16_t>(port) : 0;
}

}  // namespace

MailAccount MailAccount::Read(const IniText& system) {
    const Sjis address = system.Get(kSection, "ADRS");
    return {.smtpHost = system.Get(kSection, "SMTP"),
            .smtpPort = PortOr(system, "SMTPPORT", 25),
            .pop3Host = system.Get(kSection, "POP3"),
            .pop3Port = PortOr(system, "POP3PORT", 110),
            .address = address,
            .user = ValueOr(system, "USER", address.Before("@")),
            .password = StoredPasswordDecode(system.Get(kSection, "PASS")),
            .heloName = ValueOr(system, "HELO", address.Contains("@") ? address.After("@") : HostName()),
            .popBeforeSmtp = system.GetInt(kSection, "POPbeforeSMTP") != 0,
            .smtpAuth = static_cast<SmtpAuthMethod>(system.GetInt(kSection, "SMTPAUTH")),
            .timeout = std::chrono::minutes(std::max(system.GetInt(kSection, "ServerCheckTime", 1), 1)),
            .smtpNeedsTls = NeedsTls(system, MailServer::Smtp),
            .pop3NeedsTls = NeedsTls(system, MailServer::Pop3)};
}

MailAccount MailAccount::WithTlsLearned(const Path& systemFile) const {
    const std::shared_ptr<const IniText> system = Profile(systemFile).Read();
    MailAccount account = *this;
    account.smtpNeedsTls = smtpNeedsTls || NeedsTls(*system, MailServer::Smtp);
    account.pop3NeedsTls = pop3NeedsTls || NeedsTls(*system, MailServer::Pop3);
    return account;
}

Status RememberTls(const Path& systemFile, MailServer server) {
    return Profile(systemFile).Change([server](IniText& system) {
        if (!NeedsTls(system, server)) {
            system.SetInt(kSection, TlsKey(server), 1);
        }
    });
}

int TransferLogLevel(const IniText& system) {
    return system.GetInt(kSection, "LogFile", 0);
}

Sjis StoredPasswordEncode(const Sjis& password) {
    if (password.empty()) {
        return {};
    }
    const Sjis padded = password.Fitted((password.size() / 3 + 1) * 3);
    return Sjis::FromBytes(EncodeBase64((AddCheckPrefix(padded) + '\0').Raw()));
}

Sjis StoredPasswordDecode(const Sjis& stored) {
    return TrimBlanks(DecodePassword(stored).value_or(Sjis()));
}

AccountForm AccountForm::Read(const IniText& system) {
    const int auth = system.GetInt(kSection, "SMTPAUTH", -1);
    return {.pop3Host = system.Get(kSection, "POP3"),
            .smtpHost = system.Get(kSection, "SMTP"),
            .address = system.Get(kSection, "ADRS"),
            .user = system.Get(kSection, "USER"),
            .password = StoredPasswordDecode(system.Get(kSection, "PASS")),
            .smtpPort = system.Get(kSection, "SMTPPORT"),
            .pop3Port = system.Get(kSection, "POP3PORT"),
            .popBeforeSmtp = system.GetInt(kSection, "POPbeforeSMTP") != 0,
            .smtpAuth = auth == -1 ? std::nullopt : std::optional(static_cast<SmtpAuthMethod>(auth)),
            .smtpNeedsTls = NeedsTls(system, MailServer::Smtp),
            .pop3NeedsTls = NeedsTls(system, MailServer::Pop3)};
}

bool AccountForm::IsComplete() const {
    const Sjis texts[] = {pop3Host, smtpHost, address, user, password, smtpPort, pop3Port};
    return std::none_of(std::begin(texts), std::end(texts), [](const Sjis& text) { return text.empty(); });
}

std::optional<Path> AccountForm::Save(const AdminPaths& paths) const {
    const Profile system(paths.systemFile);
    const Status written = system.Change([this](IniText& ini) {
        const Sjis former = ini.Get(kSection, "ADRS");
        const bool sharing = ini.Get("Postman", "MinnaAddress", "0")[0] != '0';
        if (sharing && !former.EqualsNoCase(address) && ini.Get(kSection, "Former_Address").empty()) {
            ini.Set(kSection, "Former_Address", former);
        }
        ini.Set(kSection, "POP3", pop3Host);
        ini.Set(kSection, "SMTP", smtpHost);
        ini.Set(kSection, "ADRS", address);
        ini.Set(kSection, "USER", user);
        ini.Set(kSection, "PASS", StoredPasswordEncode(password));
        ini.Set(kSection, "SMTPPORT", smtpPort);
        ini.Set(kSection, "POP3PORT", pop3Port);
        ini.SetInt(kSection, "POPbeforeSMTP", popBeforeSmtp);
        if (smtpAuth) {
            ini.SetInt(kSection, "SMTPAUTH", static_cast<int>(*smtpAuth));
        }
        // No key where none is needed, as before any server spoke TLS. A gateway may have set it while the form was
        // open.
        for (const auto& [server, needed, unticked] : {std::tuple(MailServer::Smtp, smtpNeedsTls, smtpTlsUnticked),
                                                       std::tuple(MailServer::Pop3, pop3NeedsTls, pop3TlsUnticked)}) {
            if (needed) {
                ini.SetInt(kSection, TlsKey(server), 1);
            } else if (unticked) {
                ini.Remove(kSection, TlsKey(server));
            }
        }
    });
    if (!written) {
        return paths.systemFile;
    }
    const Profile book(paths.etcFolder / "MINNAADR.INI");
    const bool entered = EnterInSharedAddressBook(book, system.Get(kSchoolSection, kSchoolTelKey), address).Ok();
    return entered ? std::nullopt : std::optional(book.FilePath());
}

}  // namespace kuralim::gateway
