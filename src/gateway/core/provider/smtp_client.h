#pragma once

#include <functional>

#include "gateway/core/mail/outgoing_mail.h"
#include "gateway/core/provider/line_connection.h"
#include "gateway/core/settings/mail_account.h"

namespace kuralim::gateway {

/// The code of a reply; 0 when none came.
struct SmtpReply {
    static constexpr int kReady = 220;
    static constexpr int kAuthenticated = 235;
    static constexpr int kOk = 250;
    static constexpr int kGoOn = 334;
    static constexpr int kSendMail = 354;

    /// Trying again later would not help.
    bool IsFinalRefusal() const { return code / 100 == 5; }
    /// Whether the server says the mail is too large, by its code or its enhanced status (x.3.4, x.2.3).
    bool IsForSize() const;

    int code = 0;
    /// The last line of the reply, as the server worded it.
    Sjis text;
};

/// The commands of one SMTP connection.
class SmtpClient {
public:
    struct Authentication {
        bool passed = false;
        /// Empty when the server does not offer the account's method.
        Sjis method;
    };

    SmtpClient(const MailAccount& account, const TransferLog& log)
        : m_account(account), m_log(log), m_line("SMTP", log) {}

    enum class Tls { NotOffered, Started, Refused };

    /// On the port of SMTP over TLS, also shakes hands.
    LineConnection::Opening SmtpConnect();
    const LineConnection& Connection() const { return m_line; }

    SmtpReply SmtpReadReply();
    bool SmtpHelo();
    bool SmtpEhlo();
    /// After EHLO or HELO, before AUTH: goes on in TLS where the server offered STARTTLS. Once started, EHLO must
    /// be said again. Refused also where the connection broke, and where the account needs TLS and none was offered.
    Tls SmtpStartTls();
    /// After EHLO. Nothing of it is logged but the replies.
    Authentication SmtpAuth();
    bool SmtpMailFrom();
    SmtpReply SmtpRcptTo(const Sjis& address);
    SmtpReply SmtpData();
    /// Sends the mail and the final dot.
    SmtpReply SmtpSendMail(const OutgoingMail& mail, const std::function<void(int percent)>& progress);
    /// Whether the server answered.
    bool SmtpQuit();

private:
    SmtpReply Ask(const Sjis& command);
    int AskUnlogged(const std::string& line);

    const MailAccount& m_account;
    const TransferLog& m_log;
    LineConnection m_line;
    Sjis m_offeredMethods;
    bool m_offersTls = false;
};

}  // namespace kuralim::gateway
