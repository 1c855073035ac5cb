#include "gateway/core/spool/delivery.h"

#include "base/format.h"
#include "gateway/core/mail/addresses.h"
#include "gateway/core/mail/charsets.h"
#include "gateway/core/provider/smtp_client.h"

namespace kuralim::gateway {
namespace {

class SmtpSession {
public:
    explicit SmtpSession(const Transfer& transfer)
        : m_transfer(transfer),
          m_account(transfer.settings.account.WithTlsLearned(transfer.settings.paths.systemFile)),
          m_client(m_account, transfer.log) {}

    Delivery Run(const Sjis& recipient, const OutgoingMail& mail, const std::function<void(int)>& progress,
                 const std::function<void()>& accepted) {
        if (!IsSendableAddress(recipient)) {
            NotRecognised(WithoutControlBytes(recipient));
            return Delivery::Refused;
        }
        if (!Greet() || !Introduce()) {
            return Delivery::Failed;
        }
        SmtpReply reply = m_client.SmtpRcptTo(recipient);
        Sjis refused = recipient;
        const bool isRecipientTaken = reply.code == SmtpReply::kOk;
        bool isTextSent = false;
        if (isRecipientTaken) {
            reply = m_client.SmtpData();
            if (reply.code == SmtpReply::kSendMail) {
                reply = m_client.SmtpSendMail(mail, progress);
                isTextSent = true;
            } else {
                refused = "DATA";
            }
        }
        if (reply.code != SmtpReply::kOk) {
            if (isTextSent && reply.code != 0) {
                NotTaken(recipient, reply);
            } else {
                NotRecognised(refused);
            }
            // An answer to this mail alone, as at RCPT: the next one may still go.
            return reply.IsFinalRefusal() ? (isRecipientTaken ? Delivery::RefusedContent : Delivery::Refused)
                   : m_client.Connection().IsBroken() ? Delivery::Failed
                                                      : Delivery::Deferred;
        }
        accepted();
        // A server that does not answer QUIT would cost each mail after it a whole wait.
        return m_client.SmtpQuit() || NotRecognised("QUIT") ? Delivery::Sent : Delivery::SentThenSilent;
    }

private:
    bool Greet() {
        if (m_client.SmtpConnect() == LineConnection::Opening::NoSocket) {
            m_transfer.Complain("ＳＭＴＰサーバに対するソケットが作成できませんでした。\n" +
                                m_client.Connection().Unreached());
            return false;
        }
        const SmtpReply greeting = m_client.SmtpReadReply();
        if (m_client.Connection().IsTlsRefused()) {
            return NotSecured();
        }
        if (m_client.Connection().IsBroken()) {
            m_transfer.Complain("ＳＭＴＰサーバに接続できませんでした。\n" + m_client.Connection().Unreached());
            return false;
        }
        return greeting.code == SmtpReply::kReady || NotRecognised(m_account.smtpHost);
    }

    bool Introduce() {
        const bool authenticates = m_account.smtpAuth != SmtpAuthMethod::None;
        // EHLO also without AUTH, for STARTTLS; a server that knows only HELO still hears it.
        const bool greeted =
            m_client.SmtpEhlo() || (!authenticates && !m_client.Connection().IsBroken() && m_client.SmtpHelo());
        if (!greeted) {
            return NotRecognised(m_account.heloName, authenticates ? "EHLO %s" : "HELO %s");
        }
        switch (m_client.SmtpStartTls()) {
        case SmtpClient::Tls::Refused:
            return m_client.Connection().IsTlsRefused() ? NotSecured() : NotRecognised("STARTTLS");
        case SmtpClient::Tls::Started:
            if (!m_client.SmtpEhlo()) {
                return NotRecognised(m_account.heloName, "EHLO %s");
            }
            break;
        case SmtpClient::Tls::NotOffered: break;
        }
        if (m_client.Connection().IsTls() && !m_account.smtpNeedsTls) {
            m_transfer.RememberTls(MailServer::Smtp);
        }
        if (authenticates) {
            if (const SmtpClient::Authentication result = m_client.SmtpAuth(); !result.passed) {
                return NotRecognised("AUTH " + result.method);
            }
        }
        return m_client.SmtpMailFrom() || NotRecognised(m_account.address, "MAIL FROM: <%s>");
    }

    /// Always false: nothing goes to a server that offered TLS and did not keep to it.
    bool NotSecured() const {
        m_transfer.Complain("ＳＭＴＰサーバとの通信を暗号化できませんでした。\n" + m_client.Connection().TlsRefusal());
        return false;
    }

    /// A refusal of the mail itself, after its text: the address was taken, so it is the mail's own matter.
    void NotTaken(const Sjis& recipient, const SmtpReply& reply) const {
        const Sjis why = reply.IsForSize()        ? Sjis("大きすぎるため")
                         : reply.IsFinalRefusal() ? Sjis("内容のため")
                                                  : Sjis();
        const Sjis pattern = reply.IsFinalRefusal() ? Sjis("%s宛てのメールは、%sサーバに断られました。")
                                                    : Sjis("%s宛てのメールは、%sサーバに後回しにされました。");
        const Sjis what = Format(pattern, WithoutControlBytes(recipient), why);
        const Sjis next = reply.IsFinalRefusal() ? Sjis("送り直しません。") : Sjis("次の転送でもう一度送ります。");
        m_client.Connection().Log(what + next);
        m_transfer.Complain(what + "\n" + next + "\n(" + WithoutControlBytes(reply.text) + ")");
    }

    /// Always false. The message shows `what` inside `command`; the log has the command in the line before.
    bool NotRecognised(const Sjis& what, const Sjis& command = "%s") const {
        if (m_client.Connection().IsBroken()) {
            const Sjis text = "ＳＭＴＰサーバに接続されていません。";
            m_transfer.log.WriteTransferLog(text);
            m_transfer.Complain(text);
        } else {
            const Sjis pattern = "%sが認識できませんでした。";
            m_client.Connection().Log(Format(pattern, what));
            m_transfer.Complain(Format(pattern, Format(command, what)));
        }
        return false;
    }

    const Transfer& m_transfer;
    const MailAccount m_account;
    SmtpClient m_client;
};

}  // namespace

Delivery SmtpSessionFor(const Transfer& transfer, const Sjis& recipient, const OutgoingMail& mail,
                        const std::function<void(int percent)>& progress, const std::function<void()>& accepted) {
    return SmtpSession(transfer).Run(recipient, mail, progress, accepted);
}

}  // namespace kuralim::gateway
