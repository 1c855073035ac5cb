#include <gmock/gmock.h>

#include "base/file.h"
#include "base/files.h"
#include "base/format.h"
#include "formats/base64.h"
#include "formats/spool_set.h"
#include "formats/tagged_record.h"
#include "kit/mail_provider.h"
#include "kit/note_builder.h"
#include "kit/qt/virtual_desktop.h"
#include "kit/school.h"
#include "kit/test_certificates.h"
#include "kit/wire_tap.h"
#include "pictures/qt_text.h"

namespace kuralim {
namespace {

class GatewayTls : public testing::Test {
protected:
    GatewayTls() { school.SetSystem("Postman", "SndSelectB", "1"); }

    /// A pupil's mail that the sending rules let pass.
    SpoolSet Queue(const Sjis& subject) {
        const SpoolSet queued(school.SpoolPath() / "SEND", ++m_queued);
        school.Put(queued.Note(), kit::NoteBuilder(subject).Text("めが出ました\n").Encode());
        const TaggedRecord record{{"INET", "1"},
                                  {"ENV", "2"},
                                  {"FRMB", "30101"},
                                  {"FRMN", "鈴木 七海"},
                                  {"MAIL", subject},
                                  {"DATE", "20260405090700"},
                                  {"TOXI", "a@example.org"}};
        EXPECT_TRUE(queued.Complete(*record.Build()));
        return queued;
    }

    void UseServers(const std::string& host, std::uint16_t pop3, std::uint16_t smtp) {
        school.SetSystem("Internet", "POP3", Sjis::FromUtf8(host));
        school.SetSystem("Internet", "SMTP", Sjis::FromUtf8(host));
        school.SetSystem("Internet", "POP3PORT", Sjis::Number(pop3));
        school.SetSystem("Internet", "SMTPPORT", Sjis::Number(smtp));
        school.SetSystem("Internet", "SMTPAUTH", "2");
    }

    /// Runs one exchange as the server's schedule would, and gives its exit code and what it told.
    std::pair<int, std::string> Exchange() {
        const Path told = school.Root() / Format("told%d.txt", ++m_exchanges);
        Process program = *Process::Start(kit::BuiltProgram("POSTMAN"), {"--exchange"},
                                          {.environment = school.Environment(), .output = told});
        const int exitCode = program.Wait();
        return {exitCode, std::string(AsChars(ReadFile(told).ValueOr({})))};
    }

    const kit::TestCertificates authority;
    const kit::ScopedVariable trust{"SSL_CERT_FILE", authority.Authority().Native()};
    /// Where the servers also listen on 995 and 465.
    const std::optional<std::string> address = kit::FreeLoopbackAddress({995, 465});
    kit::School school;

private:
    int m_queued = 0;
    int m_exchanges = 0;
};

TEST_F(GatewayTls, MailGoesAndComesOverTlsAndNoPasswordCrossesTheWireInTheClear) {
    if (!address) {
        GTEST_SKIP() << "this user may not listen on 995 and 465";
    }
    kit::MailProvider provider(
        true, kit::MailProvider::Tls{authority.Issue("provider", "IP:127.0.0.1,IP:" + *address), *address});
    provider.Configure(school.System());
    const kit::WireTap pop3(provider.Pop3Port());
    const kit::WireTap smtp(provider.SmtpPort());
    const std::tuple<std::string, std::uint16_t, std::uint16_t> servers[] = {{"127.0.0.1", pop3.Port(), smtp.Port()},
                                                                             {*address, 995, 465}};
    for (const auto& [host, pop3Port, smtpPort] : servers) {
        UseServers(host, pop3Port, smtpPort);
        Queue("あさがお");
        provider.Deliver("From: suzuki@example.org\r\nTo: midori@school.example\r\nSubject: Ensoku\r\n\r\nHello\r\n");
        EXPECT_EQ(Exchange(), std::pair(EXIT_SUCCESS, std::string())) << host;
    }
    EXPECT_THAT(provider.Accepted(), testing::SizeIs(2));
    EXPECT_EQ(provider.MailboxCount(), 0U);
    EXPECT_THAT(ListFiles(school.SpoolPath() / "SEND"), testing::IsEmpty());

    const std::string captured = pop3.Captured() + smtp.Captured();
    if (const QString shots = qEnvironmentVariable("KURALIM_SHOTS"); !shots.isEmpty()) {
        ReplaceFile(Path::FromUtf8(shots.toStdString()) / "tls-capture.bin", AsBytes(captured)).Ignore();
    }
    const std::string password = kit::MailProvider::kPassword;
    for (const std::string& clear :
         {password, EncodeBase64('\0' + std::string(kit::MailProvider::kUser) + '\0' + password), std::string("USER "),
          std::string("PASS "), std::string("AUTH "), std::string("Ensoku")}) {
        EXPECT_THAT(captured, testing::Not(testing::HasSubstr(clear)));
    }
    EXPECT_THAT(captured, testing::AllOf(testing::HasSubstr("\r\nSTLS\r\n"), testing::HasSubstr("\r\nSTARTTLS\r\n")));
}

TEST_F(GatewayTls, AServerThatStopsOfferingTlsGetsNoPasswordNoMailAndTheBoxSaysWhy) {
    kit::MailProvider provider(true, kit::MailProvider::Tls{authority.Issue("provider", "IP:127.0.0.1"), ""});
    provider.Configure(school.System());
    const kit::WireTap pop3(provider.Pop3Port());
    const kit::WireTap smtp(provider.SmtpPort());
    const kit::WireTap strippedPop3(provider.Pop3Port(), {}, {"STLS"});
    const kit::WireTap strippedSmtp(provider.SmtpPort(), {}, {"250-STARTTLS"});
    UseServers("127.0.0.1", pop3.Port(), smtp.Port());
    Queue("あさがお");
    provider.Deliver("From: suzuki@example.org\r\nTo: midori@school.example\r\nSubject: Ensoku\r\n\r\nHello\r\n");
    ASSERT_EQ(Exchange(), std::pair(EXIT_SUCCESS, std::string()));
    EXPECT_EQ(school.System().Get("Internet", "POP3TLS"), "1");
    EXPECT_EQ(school.System().Get("Internet", "SMTPTLS"), "1");

    UseServers("127.0.0.1", strippedPop3.Port(), strippedSmtp.Port());
    const SpoolSet queued = Queue("ひまわり");
    provider.Deliver("From: suzuki@example.org\r\nTo: midori@school.example\r\nSubject: Himitsu\r\n\r\nHello\r\n");
    const std::string advice =
        " パスワードもメールも送っていません。 暗号化しないサーバに変えたときだけ、メールアカウント情報の "
        "「詳細設定」で暗号化のしるしを外してください。\n";
    EXPECT_EQ(Exchange(),
              std::pair(EXIT_FAILURE, Format("ＳＭＴＰサーバとの通信を暗号化できませんでした。 127.0.0.1:%d "
                                             "(暗号化が必要なのにSTARTTLSがありません。)",
                                             strippedSmtp.Port())
                                              .Utf8() +
                                          advice +
                                          Format("ＰＯＰ３サーバとの通信を暗号化できませんでした。 127.0.0.1:%d "
                                                 "(暗号化が必要なのにSTLSがありません。)",
                                                 strippedPop3.Port())
                                              .Utf8() +
                                          advice));
    {
        kit::VirtualDesktop desktop({1024, 768});
        auto program = desktop.Start("POSTMAN", {"90901"},
                                     {{"KURALIM_HOME", ToQtPath(school.Programs())},
                                      {"TEMP", QString::fromStdString(school.Environment().at("TEMP"))},
                                      {"SSL_CERT_FILE", ToQtPath(authority.Authority())}});
        desktop.Window("確認")
            .WaitForText("STARTTLSがありません。")
            .Screenshot("gateway-tls-stripped-smtp")
            .Click("OK");
        auto window = desktop.Window("インターネットメール転送");
        window.WaitForText("ひまわり").Click("受信待ち");
        desktop.Window("確認").WaitForText("STLSがありません。").Screenshot("gateway-tls-stripped-pop3").Click("OK");
        window.Click("終了");
        EXPECT_EQ(program.WaitForExit(), 0);
    }
    {
        kit::VirtualDesktop desktop;
        auto program = desktop.Start("POSTCFG", {},
                                     {{"KURALIM_HOME", ToQtPath(school.Programs())},
                                      {"TEMP", QString::fromStdString(school.Environment().at("TEMP"))}});
        auto window = desktop.Window("インターネットメールの設定");
        window.Click("クラリム⇔*").Click("メールアカウント情報の設定");
        desktop.Window("メールアカウント情報の設定").Click("詳細設定").Screenshot("postcfg-tls-needed").Click("やめる");
        window.Click("やめる");
        EXPECT_EQ(program.WaitForExit(), 0);
    }
    EXPECT_TRUE(Exists(queued.Marker()));
    EXPECT_THAT(provider.Accepted(), testing::SizeIs(1));
    EXPECT_EQ(provider.MailboxCount(), 1U);
    const std::string captured = strippedPop3.Captured() + strippedSmtp.Captured();
    const std::string password = kit::MailProvider::kPassword;
    for (const std::string& clear :
         {password, EncodeBase64('\0' + std::string(kit::MailProvider::kUser) + '\0' + password), std::string("USER "),
          std::string("PASS "), std::string("AUTH "), std::string("Himitsu"), std::string("RCPT")}) {
        EXPECT_THAT(captured, testing::Not(testing::HasSubstr(clear)));
    }
}

TEST_F(GatewayTls, ACertificateOfAnotherHostEndsTheRunWithItsBoxAndNothingGoes) {
    kit::MailProvider provider(true, kit::MailProvider::Tls{authority.Issue("other", "DNS:other.example"), ""});
    provider.Configure(school.System());
    UseServers("127.0.0.1", provider.Pop3Port(), provider.SmtpPort());
    const SpoolSet queued = Queue("あさがお");
    provider.Deliver("From: suzuki@example.org\r\nTo: midori@school.example\r\nSubject: Ensoku\r\n\r\nHello\r\n");
    const std::string reason = " (証明書は別のサーバのものです。)\n";
    EXPECT_EQ(
        Exchange(),
        std::pair(
            EXIT_FAILURE,
            Format("ＳＭＴＰサーバとの通信を暗号化できませんでした。 127.0.0.1:%d", provider.SmtpPort()).Utf8() +
                reason +
                Format("ＰＯＰ３サーバとの通信を暗号化できませんでした。 127.0.0.1:%d", provider.Pop3Port()).Utf8() +
                reason));

    for (const auto& [manager, name] : {std::pair(kit::VirtualDesktop::WindowManager::Openbox, "openbox"),
                                        std::pair(kit::VirtualDesktop::WindowManager::None, "bare")}) {
        kit::VirtualDesktop desktop({1024, 768}, manager);
        const auto environment = school.Environment();
        auto program = desktop.Start("POSTMAN", {"90901"},
                                     {{"KURALIM_HOME", ToQtPath(school.Programs())},
                                      {"TEMP", QString::fromStdString(environment.at("TEMP"))},
                                      {"SSL_CERT_FILE", ToQtPath(authority.Authority())}});
        // The sending rules send at once, and the certificate stops them.
        desktop.Window("確認")
            .WaitForText("ＳＭＴＰサーバとの通信を暗号化できませんでした。")
            .WaitForText("(証明書は別のサーバのものです。)")
            .Screenshot(QString("gateway-tls-smtp-%1").arg(name));
        desktop.Screenshot(QString("gateway-tls-screen-%1").arg(name));
        desktop.Window("確認").Click("OK");
        auto window = desktop.Window("インターネットメール転送");
        window.WaitForText("あさがお").Click("受信待ち");
        desktop.Window("確認")
            .WaitForText("ＰＯＰ３サーバとの通信を暗号化できませんでした。")
            .Screenshot(QString("gateway-tls-pop3-%1").arg(name))
            .Click("OK");
        window.Click("終了");
        EXPECT_EQ(program.WaitForExit(), 0);
    }
    {
        kit::VirtualDesktop desktop;
        auto program = desktop.Start("POSTCFG", {},
                                     {{"KURALIM_HOME", ToQtPath(school.Programs())},
                                      {"TEMP", QString::fromStdString(school.Environment().at("TEMP"))},
                                      {"SSL_CERT_FILE", ToQtPath(authority.Authority())}});
        auto window = desktop.Window("インターネットメールの設定");
        window.Click("クラリム⇔*").Click("メールアカウント情報の設定");
        auto account = desktop.Window("メールアカウント情報の設定");
        account.Click("確認");
        desktop.Window("動作チェック")
            .WaitForText("ＳＭＴＰサーバ　：　暗号化(TLS)エラー")
            .WaitForText("ＰＯＰ３サーバ　：　暗号化(TLS)エラー")
            .Screenshot("postcfg-check-tls")
            .Click("確認");
        account.Click("やめる").WaitUntilClosed();
        window.Click("やめる");
        EXPECT_EQ(program.WaitForExit(), 0);
    }
    EXPECT_TRUE(Exists(queued.Marker()));
    EXPECT_THAT(provider.Accepted(), testing::IsEmpty());
    EXPECT_EQ(provider.MailboxCount(), 1U);
}

}  // namespace
}  // namespace kuralim
