#include "gateway/core/provider/smtp_client.h"

#include "base/format.h"
#include "formats/base64.h"

namespace kuralim::gateway {
namespace {

constexpr std::size_t kCodeSize = 3;
constexpr std::size_t kSendSize = 64 * 1024;

Sjis MethodName(SmtpAuthMethod method) {
    switch (method) {
    case SmtpAuthMethod::Login: return "LOGIN";
    case SmtpAuthMethod::Plain: return "PLAIN";
    case SmtpAuthMethod::CramMd5: return "CRAM-MD5";
    default: return {};
    }
}

}  // namespace

bool SmtpReply::IsForSize() const {
    constexpr int kTooMuchData = 552;
    // "552 5.2.2" is a full mailbox, the recipient's matter.
    const Sjis status = text.Mid(kCodeSize + 1).Before(" ");
    return status.EndsWith(".3.4") || status.EndsWith(".2.3") || (code == kTooMuchData && !status.EndsWith(".2.2"));
}

LineConnection::Opening SmtpClient::SmtpConnect() {
    const LineConnection::Opening opening = m_line.Open(m_account.smtpHost, m_account.smtpPort, m_account.timeout);
    if (opening == LineConnection::Opening::Connected && MailStream::IsImplicitTlsPort(m_account.smtpPort, true)) {
        m_line.StartTls();
    }
    return opening;
}

SmtpReply SmtpClient::SmtpReadReply() {
    for (std::size_t count = 0; count < LineConnection::kMostReplyLines; ++count) {
        const std::optional<std::string_view> line = m_line.ReadLine();
        if (!line) {
            break;
        }
        const Sjis reply = Sjis::FromBytes(*line).TrimmedRight("\r\n");
        m_line.Log("<<< " + reply);
        if (const Sjis text = reply.Mid(kCodeSize + 1); text.StartsWithNoCase("AUTH")) {
            m_offeredMethods = text;
        }
        m_offersTls = m_offersTls || reply.Mid(kCodeSize + 1).Trimmed().EqualsNoCase("STARTTLS");
        if (reply[kCodeSize] != '-') {
            return {reply.Mid(0, kCodeSize).ToInt(), reply};
        }
    }
    // Else the rest would be read as the next command's reply.
    if (!m_line.IsBroken()) {
        m_line.BreakOverlong();
    }
    return {};
}

SmtpReply SmtpClient::Ask(const Sjis& command) {
    return m_line.SendLine(command) ? SmtpReadReply() : SmtpReply();
}

int SmtpClient::AskUnlogged(const std::string& line) {
    return m_line.Send(line + "\r\n") ? SmtpReadReply().code : 0;
}

bool SmtpClient::SmtpHelo() {
    return Ask("HELO " + m_account.heloName).code == SmtpReply::kOk;
}

bool SmtpClient::SmtpEhlo() {
    m_offeredMethods.clear();
    m_offersTls = false;
    return Ask("EHLO " + m_account.heloName).code == SmtpReply::kOk;
}

SmtpClient::Tls SmtpClient::SmtpStartTls() {
    if (m_line.IsTls()) {
        return Tls::NotOffered;
    }
    if (!m_offersTls) {
        if (!m_account.smtpNeedsTls) {
            return Tls::NotOffered;
        }
        if (!m_line.IsBroken()) {
            m_line.RefuseWithoutTls("STARTTLS");
        }
        return Tls::Refused;
    }
    if (Ask("STARTTLS").code != SmtpReply::kReady) {
        if (!m_line.IsBroken()) {
            m_line.RefuseTls("サーバが暗号化を断りました。");
        }
        return Tls::Refused;
    }
    return m_line.StartTls() ? Tls::Started : Tls::Refused;
}

SmtpClient::Authentication SmtpClient::SmtpAuth() {
    const Sjis method = MethodName(m_account.smtpAuth);
    if (!m_offeredMethods.Contains(method)) {
        return {};
    }
    const std::string& user = m_account.user.Raw();
    const std::string& password = m_account.password.Raw();
    switch (m_account.smtpAuth) {
    case SmtpAuthMethod::Login:
        // Servers word the two prompts differently, so only the codes count.
        return {AskUnlogged("AUTH LOGIN") == SmtpReply::kGoOn && AskUnlogged(EncodeBase64(user)) == SmtpReply::kGoOn &&
                    AskUnlogged(EncodeBase64(password)) == SmtpReply::kAuthenticated,
                method};
    case SmtpAuthMethod::Plain:
        return {AskUnlogged("AUTH PLAIN " + EncodeBase64('\0' + user + '\0' + password)) == SmtpReply::kAuthenticated,
                method};
    default: return {false, method};
    }
}

bool SmtpClient::SmtpMailFrom() {
    return Ask(Format("MAIL FROM: <%s>", m_account.address)).code == SmtpReply::kOk;
}

SmtpReply SmtpClient::SmtpRcptTo(const Sjis& address) {
    return Ask(Format("RCPT TO: <%s>", address));
}

SmtpReply SmtpClient::SmtpData() {
    return Ask("DATA");
}

SmtpReply SmtpClient::SmtpSendMail(const OutgoingMail& mail, const std::function<void(int percent)>& progress) {
    std::string whole;
    for (const OutgoingMail::Piece& piece : mail.pieces) {
        if (m_log.IsDetailed() && !piece.isBase64) {
            m_line.Log(">>> " + Sjis::FromBytes(piece.lines).TrimmedRight("\r\n"));
        }
        whole += piece.lines;
    }
    for (std::size_t sent = 0; sent < whole.size(); sent += kSendSize) {
        progress(static_cast<int>(sent * 100 / whole.size()));
        if (!m_line.Send(std::string_view(whole).substr(sent, kSendSize))) {
            return {};
        }
    }
    return Ask(".");
}

bool SmtpClient::SmtpQuit() {
    return Ask("QUIT").code != 0;
}

}  // namespace kuralim::gateway
