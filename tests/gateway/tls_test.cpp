#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/format.h"
#include "formats/base64.h"
#include "gateway/core/provider/account_check.h"
#include "gateway/core/spool/fetching.h"
#include "gateway/core/spool/outbox.h"
#include "gateway/post_office.h"
#include "gateway/scripted_peer.h"
#include "kit/mail_provider.h"
#include "kit/test_certificates.h"
#include "kit/wire_tap.h"

namespace kuralim::gateway {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

class TlsTest : public testing::Test, public PostOffice {
protected:
    /// The provider's account, with the servers at `host` on these ports, and AUTH.
    void Use(const kit::MailProvider& provider, std::uint16_t pop3, std::uint16_t smtp, const std::string& host) {
        provider.Configure(school.System());
        Reload();
        settings.account.pop3Host = settings.account.smtpHost = Sjis::FromUtf8(host);
        settings.account.pop3Port = pop3;
        settings.account.smtpPort = smtp;
        settings.account.smtpAuth = SmtpAuthMethod::Plain;
    }
    std::optional<std::size_t> SendAll() { return outbox.SendByHand(outbox.BuildSendList(ListKind::Waiting).rows); }

    /// Every line that carries the password, in any form the gateway sends it.
    static std::vector<std::string> PasswordForms() {
        const std::string user = kit::MailProvider::kUser;
        const std::string password = kit::MailProvider::kPassword;
        return {password, EncodeBase64(password), EncodeBase64('\0' + user + '\0' + password), "USER " + user, "PASS",
                "AUTH "};
    }

    const kit::TestCertificates authority;
    const kit::ScopedVariable trust{"SSL_CERT_FILE", authority.Authority().Native()};
    const std::optional<std::string> implicitAddress = kit::FreeLoopbackAddress({995, 465});
    Outbox outbox{transfer};
};

TEST_F(TlsTest, MailComesAndGoesOverTlsAndNoPasswordPassesInTheClear) {
    kit::MailProvider provider(
        true,
        kit::MailProvider::Tls{authority.Issue("provider", "IP:127.0.0.1,IP:" + implicitAddress.value_or("127.0.0.1")),
                               implicitAddress.value_or("")});
    const kit::WireTap pop3(provider.Pop3Port());
    const kit::WireTap smtp(provider.SmtpPort());
    struct Case {
        std::uint16_t pop3;
        std::uint16_t smtp;
        std::string host;
    };
    std::vector<Case> cases = {{pop3.Port(), smtp.Port(), "127.0.0.1"}};
    if (implicitAddress) {
        cases.push_back({995, 465, *implicitAddress});
    }
    for (const Case& each : cases) {
        Use(provider, each.pop3, each.smtp, each.host);
        Queue("suzuki@example.org", {{"MAIL", "遠足"}});
        // Mails without Message-ID that differ in their headers, or the second would be taken for the first.
        provider.Deliver(PlainMail("Ensoku " + Sjis::FromUtf8(each.host)));
        EXPECT_EQ(SendAll(), 1U) << each.host;
        EXPECT_TRUE(FetchMail(transfer)) << each.host;
        EXPECT_TRUE(CheckAccount(settings.account).EndsWith("パスワード    　：　ＯＫ\n\n正常に動作しました。"));
    }
    EXPECT_THAT(complaints, IsEmpty());
    EXPECT_THAT(provider.Accepted(), SizeIs(cases.size()));
    EXPECT_EQ(provider.MailboxCount(), 0U);
    EXPECT_THAT(ListFiles(settings.FetchedFolder()), SizeIs(cases.size()));
    EXPECT_THAT(LogText().Raw(), HasSubstr(Sjis("POP3:暗号化しました。").Raw()));

    // The capture of the wire holds the way into TLS, and nothing that came after it.
    const std::string captured = pop3.Captured() + smtp.Captured();
    EXPECT_THAT(captured, AllOf(HasSubstr("\r\nSTLS\r\n"), HasSubstr("\r\nSTARTTLS\r\n"), Not(HasSubstr("Ensoku")),
                                Not(HasSubstr("RCPT"))));
    for (const std::string& form : PasswordForms()) {
        EXPECT_THAT(captured, Not(HasSubstr(form)));
    }
}

TEST_F(TlsTest, AServerThatSpokeTlsOnceGetsNoPasswordAndNoMailWhenARelayTakesTheOfferOut) {
    kit::MailProvider provider(true, kit::MailProvider::Tls{authority.Issue("provider", "IP:127.0.0.1"), ""});
    const kit::WireTap pop3(provider.Pop3Port());
    const kit::WireTap smtp(provider.SmtpPort());
    const kit::WireTap strippedPop3(provider.Pop3Port(), {}, {"STLS"});
    const kit::WireTap strippedSmtp(provider.SmtpPort(), {}, {"250-STARTTLS"});
    Use(provider, pop3.Port(), smtp.Port(), "127.0.0.1");
    Queue("suzuki@example.org", {{"MAIL", "Ensoku"}});
    provider.Deliver(PlainMail("Ensoku"));
    ASSERT_EQ(SendAll(), 1U);
    ASSERT_TRUE(FetchMail(transfer));
    EXPECT_EQ(school.System().Get("Internet", "SMTPTLS"), "1");
    EXPECT_EQ(school.System().Get("Internet", "POP3TLS"), "1");

    const Sjis missing =
        "\nパスワードもメールも送っていません。\n暗号化しないサーバに変えたときだけ、メールアカウント情報の\n"
        "「詳細設定」で暗号化のしるしを外してください。";
    // Later in the same run, and in the next one, which reads the settings anew.
    for (const bool nextRun : {false, true}) {
        if (nextRun) {
            Use(provider, strippedPop3.Port(), strippedSmtp.Port(), "127.0.0.1");
        } else {
            settings.account.pop3Port = strippedPop3.Port();
            settings.account.smtpPort = strippedSmtp.Port();
        }
        Queue("suzuki@example.org", {{"MAIL", "Himitsu"}});
        provider.Deliver(PlainMail("Himitsu"));
        EXPECT_EQ(SendAll(), 0U);
        EXPECT_FALSE(FetchMail(transfer));
        EXPECT_THAT(std::exchange(complaints, {}),
                    ElementsAre(Format("ＳＭＴＰサーバとの通信を暗号化できませんでした。\n127.0.0.1:%d "
                                       "(暗号化が必要なのにSTARTTLSがありません。)",
                                       strippedSmtp.Port()) +
                                    missing,
                                Format("ＰＯＰ３サーバとの通信を暗号化できませんでした。\n127.0.0.1:%d "
                                       "(暗号化が必要なのにSTLSがありません。)",
                                       strippedPop3.Port()) +
                                    missing))
            << nextRun;
    }
    EXPECT_THAT(complaints, IsEmpty());
    EXPECT_THAT(provider.Accepted(), SizeIs(1));
    EXPECT_EQ(provider.MailboxCount(), 2U);
    EXPECT_THAT(ListFiles(settings.FetchedFolder()), SizeIs(1));
    EXPECT_THAT(
        LogText().Raw(),
        HasSubstr(Format("POP3:暗号化できませんでした。 127.0.0.1:%d (暗号化が必要なのに", strippedPop3.Port()).Raw()));
    const std::string captured = strippedPop3.Captured() + strippedSmtp.Captured();
    EXPECT_THAT(captured, AllOf(HasSubstr("CAPA\r\n"), HasSubstr("EHLO "), Not(HasSubstr("STLS")),
                                Not(HasSubstr("STARTTLS")), Not(HasSubstr("Himitsu")), Not(HasSubstr("RCPT"))));
    for (const std::string& form : PasswordForms()) {
        EXPECT_THAT(captured, Not(HasSubstr(form)));
    }
    // The check tells which servers spoke TLS, for the settings program to remember.
    Use(provider, pop3.Port(), smtp.Port(), "127.0.0.1");
    TlsSpoken spoken;
    EXPECT_TRUE(CheckAccount(settings.account, &spoken).EndsWith("正常に動作しました。"));
    EXPECT_TRUE(spoken.smtp && spoken.pop3);
}

TEST_F(TlsTest, AnAccountThatNeedsTlsSaysNothingMoreToAServerThatOffersNone) {
    using End = ScriptedPeer::End;
    settings.account.heloName = "school.example";
    settings.account.smtpNeedsTls = settings.account.pop3NeedsTls = true;
    struct Case {
        bool sends;
        SmtpAuthMethod method;
        std::vector<std::string> replies;
        std::vector<std::string> heard;
        Sjis command;
        bool answersCapa = false;
    };
    const Case cases[] = {
        {false, SmtpAuthMethod::None, {"+OK", "+OK\r\nUSER\r\n."}, {"CAPA\r\n"}, "STLS", true},
        // Older than CAPA: it refuses it, and hears nothing after.
        {false, SmtpAuthMethod::None, {"+OK", "+OK"}, {""}, "STLS"},
        {true,
         SmtpAuthMethod::Plain,
         {"220", "250-provider\r\n250 AUTH PLAIN"},
         {"EHLO school.example\r\n"},
         "STARTTLS"},
        // Knows only HELO, which gets no mail after it.
        {true,
         SmtpAuthMethod::None,
         {"220", "500 what", "250 hello"},
         {"EHLO school.example\r\n", "HELO school.example\r\n"},
         "STARTTLS"},
    };
    for (const auto& [sends, method, replies, heard, command, answersCapa] : cases) {
        ScriptedPeer peer(replies, End::HangsUp);
        if (answersCapa) {
            peer.AnswerCapa();
        }
        peer.Join(settings.account, End::HangsUp);
        settings.account.smtpAuth = method;
        Queue("a@x");
        EXPECT_FALSE(sends ? SendAll() != 0U : FetchMail(transfer));
        const Sjis reason = Format("127.0.0.1:%d (暗号化が必要なのに%sがありません。)", peer.Port(), command);
        const std::vector<Sjis> told = std::exchange(complaints, {});
        ASSERT_THAT(told, SizeIs(1)) << command;
        EXPECT_TRUE(told[0].Contains(reason)) << told[0];
        EXPECT_EQ(peer.Heard(), heard);
    }
    ScriptedPeer smtp({"220", "250-provider\r\n250 AUTH PLAIN"}, End::HangsUp);
    ScriptedPeer pop3({"+OK", "+OK\r\nUSER\r\n."}, End::HangsUp);
    pop3.AnswerCapa();
    settings.account.smtpPort = smtp.Port();
    settings.account.pop3Port = pop3.Port();
    EXPECT_EQ(
        CheckAccount(settings.account),
        "ＳＭＴＰサーバ　：　暗号化(TLS)エラー\nＰＯＰ３サーバ　：　暗号化(TLS)エラー\n\n正常に動作しませんでした。");
    EXPECT_EQ(smtp.Heard().size() + pop3.Heard().size(), 2U);
}

TEST_F(TlsTest, ACertificateThatIsNotTheServersOrNotTrustedEndsTheRunAndNothingIsSent) {
    const kit::TestCertificates stranger;
    school.SetSystem("Internet", "LogFile", "0");
    kit::MailProvider provider(true, kit::MailProvider::Tls{authority.Issue("other", "DNS:other.example,IP:192.0.2.7"),
                                                            implicitAddress.value_or("")});
    const kit::WireTap pop3(provider.Pop3Port());
    const kit::WireTap smtp(provider.SmtpPort());
    struct Case {
        std::uint16_t pop3;
        std::uint16_t smtp;
        std::string host;
        Path store;
        Sjis reason;
        SmtpAuthMethod auth = SmtpAuthMethod::Plain;
    };
    std::vector<Case> cases = {
        {pop3.Port(), smtp.Port(), "127.0.0.1", authority.Authority(), "証明書は別のサーバのものです。"},
        {pop3.Port(), smtp.Port(), "localhost", authority.Authority(), "証明書は別のサーバのものです。"},
        {pop3.Port(), smtp.Port(), "127.0.0.1", stranger.Authority(), "証明書の発行元を信頼できません。"},
        // Without AUTH, STARTTLS is offered all the same.
        {pop3.Port(), smtp.Port(), "127.0.0.1", authority.Authority(), "証明書は別のサーバのものです。",
         SmtpAuthMethod::None}};
    if (implicitAddress) {
        cases.push_back({995, 465, *implicitAddress, authority.Authority(), "証明書は別のサーバのものです。"});
    }
    const SpoolSet set = Queue("suzuki@example.org");
    provider.Deliver(PlainMail("Ensoku"));
    for (const Case& each : cases) {
        const kit::ScopedVariable store("SSL_CERT_FILE", each.store.Native());
        Use(provider, each.pop3, each.smtp, each.host);
        settings.account.smtpAuth = each.auth;
        EXPECT_EQ(SendAll(), 0U);
        EXPECT_FALSE(FetchMail(transfer));
        const Sjis where = Format("(%s)", each.reason);
        EXPECT_THAT(std::exchange(complaints, {}),
                    ElementsAre(Format("ＳＭＴＰサーバとの通信を暗号化できませんでした。\n%s:%d %s",
                                       Sjis::FromUtf8(each.host), each.smtp, where),
                                Format("ＰＯＰ３サーバとの通信を暗号化できませんでした。\n%s:%d %s",
                                       Sjis::FromUtf8(each.host), each.pop3, where)));
        EXPECT_EQ(CheckAccount(settings.account),
                  "ＳＭＴＰサーバ　：　暗号化(TLS)エラー\nＰＯＰ３サーバ　：　暗号化(TLS)"
                  "エラー\n\n正常に動作しませんでした。");
    }
    EXPECT_THAT(LogText().Raw(), AllOf(HasSubstr(Sjis("SMTP:暗号化できませんでした。 127.0.0.1:").Raw()),
                                       HasSubstr(Sjis("POP3:暗号化できませんでした。 127.0.0.1:").Raw()),
                                       HasSubstr("hostname mismatch"), HasSubstr("IP address mismatch")));
    EXPECT_TRUE(Exists(set.Marker()));
    EXPECT_THAT(provider.Accepted(), IsEmpty());
    EXPECT_EQ(provider.MailboxCount(), 1U);
    EXPECT_THAT(ListFiles(settings.FetchedFolder()), IsEmpty());
    const std::string captured = pop3.Captured() + smtp.Captured();
    for (const std::string& form : PasswordForms()) {
        EXPECT_THAT(captured, Not(HasSubstr(form)));
    }
}

TEST_F(TlsTest, AServerThatOffersTlsAndThenFailsItIsToldNoPasswordAndCannotHoldTheRun) {
    using End = ScriptedPeer::End;
    settings.account.heloName = "school.example";
    const Sjis refused = "(サーバが暗号化を断りました。)";
    const Sjis silent = "(サーバが応答しません。)";
    const std::tuple<bool, std::vector<std::string>, End, std::vector<std::string>, Sjis> cases[] = {
        {false,
         {"+OK", "+OK\r\nSASL PLAIN\r\nSTLS\r\n.", "-ERR not now"},
         End::HangsUp,
         {"CAPA\r\n", "STLS\r\n"},
         refused},
        // Answers STLS, then says nothing in TLS.
        {false, {"+OK", "+OK\r\nstls\r\n.", "+OK go on"}, End::Stalls, {"CAPA\r\n", "STLS\r\n"}, silent},
        {true,
         {"220", "250-provider\r\n250-STARTTLS\r\n250 AUTH PLAIN", "454 not now"},
         End::HangsUp,
         {"EHLO school.example\r\n", "STARTTLS\r\n"},
         refused},
        {true,
         {"220", "250-provider\r\n250 starttls", "220 go on"},
         End::Stalls,
         {"EHLO school.example\r\n", "STARTTLS\r\n"},
         silent},
    };
    for (const auto& [sends, replies, end, heard, reason] : cases) {
        ScriptedPeer peer(replies, end);
        peer.AnswerCapa();
        peer.Join(settings.account, end);
        settings.account.smtpAuth = SmtpAuthMethod::Plain;
        Queue("a@x");
        EXPECT_FALSE(sends ? SendAll() != 0U : FetchMail(transfer));
        EXPECT_THAT(std::exchange(complaints, {}),
                    ElementsAre(Format("%sとの通信を暗号化できませんでした。\n127.0.0.1:%d %s",
                                       sends ? Sjis("ＳＭＴＰサーバ") : Sjis("ＰＯＰ３サーバ"), peer.Port(), reason)));
        EXPECT_EQ(peer.Heard(), heard);
    }
}

/// Connects and leaves at once with a reset, as a client gone before the server's greeting.
void ResetAConnection(std::uint16_t port) {
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const linger atOnce{.l_onoff = 1, .l_linger = 0};
    EXPECT_EQ(::setsockopt(client, SOL_SOCKET, SO_LINGER, &atOnce, sizeof atOnce), 0);
    ::close(client);
}

TEST_F(TlsTest, AServerThatFallsSilentInTlsCostsOneWait) {
    const kit::TestCertificates::Issued certificate = authority.Issue("silent", "IP:127.0.0.1");
    // A reply slipped in before the handshake is not taken for the server's answer to USER.
    for (const std::string forged : {"", "-ERR forged"}) {
        const kit::SilentTlsPop3 server(certificate, forged);
        // As the look whether it listens yet may leave it, which must not end the server.
        ResetAConnection(server.Port());
        settings.account.pop3Host = "127.0.0.1";
        settings.account.pop3Port = server.Port();
        settings.account.timeout = std::chrono::seconds(2);
        EXPECT_FALSE(FetchMail(transfer));
        EXPECT_THAT(std::exchange(complaints, {}), ElementsAre("ＰＯＰ３サーバに接続されていません。")) << forged;
    }
    EXPECT_THAT(LogText().Raw(),
                AllOf(HasSubstr(Sjis("POP3:暗号化しました。").Raw()),
                      HasSubstr(Sjis("POP3:ｿｹｯﾄが接続されていません。").Raw()), Not(HasSubstr("forged"))));
}

TEST_F(TlsTest, AServerWithoutTlsIsSpokenToAsBefore) {
    using End = ScriptedPeer::End;
    settings.account.heloName = "school.example";
    const std::tuple<SmtpAuthMethod, std::vector<std::string>, std::vector<std::string>> cases[] = {
        {SmtpAuthMethod::None,
         {"220", "500 what", "250", "550 no"},
         {"EHLO school.example\r\n", "HELO school.example\r\n", "MAIL FROM: <midori@school.example>\r\n"}},
        {SmtpAuthMethod::Plain,
         {"220", "250 AUTH PLAIN", "535 no"},
         {"EHLO school.example\r\n",
          "AUTH PLAIN " + EncodeBase64('\0' + settings.account.user.Raw() + '\0' + settings.account.password.Raw()) +
              "\r\n"}},
    };
    Queue("a@x");
    for (const auto& [method, replies, heard] : cases) {
        ScriptedPeer peer(replies, End::HangsUp);
        peer.Join(settings.account, End::HangsUp);
        settings.account.smtpAuth = method;
        EXPECT_EQ(SendAll(), 0U);
        EXPECT_EQ(peer.Heard(), heard);
    }
    {
        // The check says EHLO too, and a server that knows only HELO passes it.
        ScriptedPeer peer({"220", "500 what", "221 bye"}, End::HangsUp);
        peer.Join(settings.account, End::HangsUp);
        settings.account.smtpAuth = SmtpAuthMethod::None;
        settings.account.pop3Port = 1;
        EXPECT_TRUE(CheckAccount(settings.account).StartsWith("ＳＭＴＰサーバ　：　ＯＫ\n"));
        EXPECT_EQ(peer.Heard(), std::vector<std::string>({"EHLO school.example\r\n", "QUIT\r\n"}));
    }
    ScriptedPeer peer({"+OK", "+OK\r\nUSER\r\n.", "+OK", "-ERR no"}, End::HangsUp);
    peer.AnswerCapa();
    peer.Join(settings.account, End::HangsUp);
    EXPECT_FALSE(FetchMail(transfer));
    EXPECT_EQ(peer.Heard(), std::vector<std::string>({"CAPA\r\n", "USER " + settings.account.user.Raw() + "\r\n",
                                                      "PASS " + settings.account.password.Raw() + "\r\n"}));
    // Nor is it remembered as needing TLS.
    EXPECT_EQ(school.System().Get("Internet", "SMTPTLS", "none"), "none");
    EXPECT_EQ(school.System().Get("Internet", "POP3TLS", "none"), "none");
}

}  // namespace
}  // namespace kuralim::gateway
