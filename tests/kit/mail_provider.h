#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/process.h"
#include "base/profile.h"
#include "kit/places.h"
#include "kit/reserved_port.h"
#include "kit/test_certificates.h"

namespace kuralim::kit {

/// A school's provider on loopback: Dovecot holds one mailbox, and aiosmtpd keeps what it is sent.
class MailProvider {
public:
    static constexpr char kUser[] = "midori";
    static constexpr char kPassword[] = "himitsu7";

    /// How the servers speak TLS.
    struct Tls {
        TestCertificates::Issued server;
        /// From FreeLoopbackAddress: there the servers also speak TLS from the first byte, on 995 and 465.
        std::string implicitAddress;
    };

    /// Whether SMTP takes mail only after AUTH. With `tls`, POP3 takes a password and SMTP mail only after STLS or
    /// STARTTLS.
    explicit MailProvider(bool requiresAuth = false, const std::optional<Tls>& tls = std::nullopt);
    ~MailProvider();

    /// Enters this account in a school's NOTESYS.INI.
    void Configure(const Profile& system) const;
    std::uint16_t Pop3Port() const { return m_pop3Port.Number(); }
    std::uint16_t SmtpPort() const { return m_smtpPort.Number(); }

    /// Puts a mail into the school's mailbox.
    void Deliver(const std::string& mail);
    std::size_t MailboxCount() const;
    /// The files of the mail that SMTP has accepted, in order.
    std::vector<Path> Accepted() const;

private:
    void StartPop3(const std::optional<Tls>& tls);

    ScratchFolder m_folder;
    ReservedPort m_pop3Port;
    ReservedPort m_smtpPort;
    std::optional<Process> m_pop3;
    std::optional<Process> m_smtp;
    int m_delivered = 0;
};

/// A POP3 server of mail_tool.py, with unique ids as careless as `ids` says: "number", "same", "fresh", "kept" or
/// "none", or modes joined by "+".
class CarelessPop3 {
public:
    explicit CarelessPop3(const std::string& ids);

    std::uint16_t Port() const { return m_port.Number(); }
    /// Arrives after the mails delivered before.
    void Deliver(const std::string& mail);
    /// Takes away the `position`th mail of those in the mailbox, from 1, as a mail program elsewhere would.
    void Withdraw(std::size_t position);
    std::size_t MailboxCount() const;

private:
    ScratchFolder m_folder;
    ReservedPort m_port;
    std::optional<Process> m_server;
    int m_delivered = 0;
};

/// A POP3 server of mail_tool.py that goes on in TLS after STLS and then never answers. `forged` follows its answer
/// to STLS in the clear, in the same packet.
class SilentTlsPop3 {
public:
    explicit SilentTlsPop3(const TestCertificates::Issued& certificate, const std::string& forged = {});

    std::uint16_t Port() const { return m_port.Number(); }

private:
    ScratchFolder m_folder;
    ReservedPort m_port;
    std::optional<Process> m_server;
};

/// Runs a command of mail_tool.py, which reads and writes mail with Python's own library, and gives its output.
std::string RunMailTool(const std::vector<std::string>& arguments);

}  // namespace kuralim::kit
