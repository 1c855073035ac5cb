#include "gateway/core/provider/account_check.h"

#include "gateway/core/provider/pop3_client.h"
#include "gateway/core/provider/smtp_client.h"

namespace kuralim::gateway {
namespace {

using Opening = LineConnection::Opening;

/// Where the server offered TLS, or its port means it, and it could not be had, no password went.
Sjis Failure(const LineConnection& line) {
    return line.IsTlsRefused() ? Sjis("暗号化(TLS)エラー") : Sjis("エラー");
}

bool Note(Sjis& report, const Sjis& label, bool passed, const Sjis& failure = "エラー") {
    report += label + (passed ? Sjis("ＯＫ") : failure);
    return passed;
}

bool CheckSmtp(const MailAccount& account, Sjis& report, bool& spokeTls) {
    const Sjis label = "ＳＭＴＰサーバ　：　";
    const TransferLog noLog;
    SmtpClient smtp(account, noLog);
    const bool greeted = smtp.SmtpConnect() == Opening::Connected && smtp.SmtpReadReply().code == SmtpReply::kReady;
    if (!greeted) {
        return Note(report, label, false, Failure(smtp.Connection()));
    }
    const bool authenticates = account.smtpAuth != SmtpAuthMethod::None;
    // EHLO also without AUTH, as the gateway says it, so that a certificate it would refuse is refused here too; a
    // server that knows only HELO still passes then.
    const bool isEhloKnown = smtp.SmtpEhlo();
    if (authenticates && !isEhloKnown) {
        return Note(report, label, false, "認証(EHLO)エラー");
    }
    // Also after HELO, where the account needs TLS.
    const SmtpClient::Tls tls = smtp.SmtpStartTls();
    spokeTls = smtp.Connection().IsTls();
    if (tls == SmtpClient::Tls::Refused) {
        return Note(report, label, false, Failure(smtp.Connection()));
    } else if (authenticates && tls == SmtpClient::Tls::Started && !smtp.SmtpEhlo()) {
        return Note(report, label, false, "認証(EHLO)エラー");
    }
    if (authenticates && !smtp.SmtpAuth().passed) {
        return Note(report, label, false, "認証(AUTH)エラー");
    }
    return Note(report, label, smtp.SmtpQuit());
}

bool CheckPop3(const MailAccount& account, Sjis& report, bool& spokeTls) {
    const TransferLog noLog;
    Pop3Client pop3(account, noLog);
    const bool greeted = pop3.Pop3Connect() == Opening::Connected && Pop3Client::IsOk(pop3.Pop3ReadLine());
    const bool secured = greeted && pop3.Pop3Secure();
    spokeTls = pop3.Connection().IsTls();
    const bool passed = Note(report, "\nＰＯＰ３サーバ　：　", secured, Failure(pop3.Connection())) &&
                        Note(report, "\nアカウント名  　：　", Pop3Client::IsOk(pop3.Pop3User())) &&
                        Note(report, "\nパスワード    　：　", Pop3Client::IsOk(pop3.Pop3Pass()));
    if (passed) {
        pop3.Pop3Quit();
    }
    return passed;
}

}  // namespace

Sjis CheckAccount(const MailAccount& account, TlsSpoken* spoken) {
    Sjis report;
    TlsSpoken tls;
    const bool smtpPassed = CheckSmtp(account, report, tls.smtp);
    const bool pop3Passed = CheckPop3(account, report, tls.pop3);
    if (spoken) {
        *spoken = tls;
    }
    return report +
           (smtpPassed && pop3Passed ? Sjis("\n\n正常に動作しました。") : Sjis("\n\n正常に動作しませんでした。"));
}

}  // namespace kuralim::gateway
