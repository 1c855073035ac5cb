#include <thread>

#include "base/format.h"
#include "base/socket.h"
#include "formats/base64.h"
#include "gateway/core/provider/account_check.h"
#include "gateway/core/provider/pop3_client.h"
#include "gateway/core/provider/socket_errors.h"
#include "gateway/core/spool/fetching.h"
#include "gateway/core/spool/inbox.h"
#include "gateway/core/spool/outbox.h"
#include "gateway/post_office.h"
#include "gateway/scripted_peer.h"
#include "kit/failing_disk.h"
#include "kit/mail_provider.h"
#include "kit/reserved_port.h"

namespace kuralim::gateway {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;
using testing::StartsWith;
using testing::UnorderedElementsAre;

std::vector<std::string> RawTexts(const std::vector<Sjis>& texts) {
    std::vector<std::string> raw;
    for (const Sjis& text : texts) {
        raw.push_back(text.Raw());
    }
    return raw;
}

class ProviderTest : public testing::Test, public PostOffice {
protected:
    void Use(const kit::MailProvider& provider) {
        provider.Configure(school.System());
        Reload();
    }
    std::optional<std::size_t> SendAll() { return outbox.SendByHand(outbox.BuildSendList(ListKind::Waiting).rows); }
    std::vector<FileInfo> FetchedFiles() const { return ListFiles(settings.FetchedFolder()); }

    Outbox outbox{transfer};
};

TEST_F(ProviderTest, APupilsMailWaitsIsSentAndIsReadWithoutDefects) {
    const kit::MailProvider provider;
    Use(provider);
    Queue("鈴木さん <suzuki@example.org>", {{"MAIL", "3年1組 遠足"}, {"MSGI", "m1@school.example"}},
          kit::NoteBuilder().Text("たのしかった\n.\n").Picture(ToBytes("GIF89a")).Encode());
    EXPECT_THAT(outbox.BuildSendList(ListKind::Waiting).rows, ElementsAre(Field(&MailRow::sender, "30101 山田花子")));
    EXPECT_THAT(provider.Accepted(), IsEmpty());

    EXPECT_EQ(SendAll(), 1U);
    EXPECT_THAT(kit::RunMailTool({"describe", provider.Accepted().at(0).Native()}),
                AllOf(HasSubstr("From: 30101 山田花子 東京都 みどり小 <midori@school.example>\n"),
                      HasSubstr("To: 鈴木さん <suzuki@example.org>\nSubject: 3年1組 遠足\nたのしかった\n.\n"),
                      HasSubstr("File: KRPM0101.GIF 6"), Not(HasSubstr("DEFECT"))));
    EXPECT_THAT(outbox.BuildSendList(ListKind::Records).rows, ElementsAre(Field(&MailRow::processing, "90901送信")));
    EXPECT_THAT(ListFiles(settings.SendFolder()), IsEmpty());
}

TEST_F(ProviderTest, AnAnswerToANameWithACommaGoesToThatOneAddress) {
    const kit::MailProvider provider;
    Use(provider);
    Queue("\"Grade 3, Class 1\" <class31@example.org>");
    Queue("3年1組, みどり <class31@example.org>");
    Queue("Grade 3, 1組 <class31@example.org>", {{"ENV", "3"}, {"FRMB", "Yamada, Hanako"}});
    EXPECT_EQ(SendAll(), 3U);
    ASSERT_THAT(provider.Accepted(), SizeIs(3));
    const std::string to[] = {"To: \"Grade 3, Class 1\" <class31@example.org>\n",
                              "To: \"3年1組, みどり\" <class31@example.org>\n", "To: class31@example.org\n"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_THAT(kit::RunMailTool({"describe", provider.Accepted()[i].Native()}),
                    AllOf(HasSubstr(to[i]), HasSubstr("Recipients: 1\n"), Not(HasSubstr("DEFECT"))))
            << i;
    }
    EXPECT_THAT(kit::RunMailTool({"describe", provider.Accepted()[2].Native()}),
                HasSubstr("From: \"Yamada, Hanako Midori Elementary School\" <"));
}

TEST_F(ProviderTest, TextThatIsoJisCannotCarryGoesInUtf8AndArrivesWhole) {
    const kit::MailProvider provider;
    Use(provider);
    Queue("a@example.org", {{"MAIL", "髙橋さんと﨑田さん"}, {"FRMN", "髙橋 花子"}},
          kit::NoteBuilder().Text("①②Ⅲ㈱ 髙橋\n").Picture(ToBytes("GIF89a")).Encode());
    Queue("b@example.org", {{"MAIL", "㈱"}}, kit::NoteBuilder().Text("∵ あいう\n").Encode());
    Queue("c@example.org", {{"MAIL", "お知らせ"}}, kit::NoteBuilder().Text("﨑\n").Encode());
    EXPECT_EQ(SendAll(), 3U);
    ASSERT_THAT(provider.Accepted(), SizeIs(3));
    EXPECT_THAT(kit::RunMailTool({"describe", provider.Accepted()[2].Native()}),
                AllOf(HasSubstr("Subject: お知らせ\n﨑\n"), Not(HasSubstr("DEFECT"))));
    EXPECT_THAT(kit::RunMailTool({"describe", provider.Accepted()[0].Native()}),
                AllOf(HasSubstr("From: 30101 髙橋花子 東京都 みどり小 <midori@school.example>\n"),
                      HasSubstr("Subject: 髙橋さんと﨑田さん\n①②Ⅲ㈱ 髙橋\n"), HasSubstr("File: KRPM0101.GIF 6"),
                      Not(HasSubstr("DEFECT"))));
    // A text that ISO-2022-JP carries stays in it, whatever the subject needs.
    EXPECT_THAT(kit::RunMailTool({"describe", provider.Accepted()[1].Native()}),
                AllOf(HasSubstr("Subject: ㈱\n∵ あいう\n"), Not(HasSubstr("DEFECT"))));
    EXPECT_THAT(ReadText(provider.Accepted()[0])->Raw(), HasSubstr("charset=UTF-8"));
    EXPECT_THAT(ReadText(provider.Accepted()[1])->Raw(),
                AllOf(Not(HasSubstr("charset=UTF-8")),
                      HasSubstr("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n"
                                "Content-Transfer-Encoding: 7bit\r\n")));
}

TEST_F(ProviderTest, TwoSchoolsExchangeANoteByteForByte) {
    kit::MailProvider provider;
    Use(provider);
    Bytes picture(3'000'000);
    std::generate(picture.begin(), picture.end(), [value = 0U]() mutable { return (value = value * 69069 + 1) >> 24; });
    const Bytes note = kit::NoteBuilder().Text("表\n").Picture(picture).Encode();
    Queue("90902 <sakura@school.example>", {{"ENV", "1"}, {"TCHR", "1"}}, note);
    Queue("directory@example.org", {{"INET", "3"}}, {});
    EXPECT_THAT(outbox.BuildSendList(ListKind::Waiting).rows, IsEmpty());
    for (const Path& mail : provider.Accepted()) {
        EXPECT_THAT(kit::RunMailTool({"describe", mail.Native()}), Not(HasSubstr("DEFECT")));
        provider.Deliver(ReadText(mail)->Raw());
    }

    PostOffice other;
    provider.Configure(other.school.System());
    other.Reload();
    ASSERT_TRUE(FetchMail(other.transfer));
    EXPECT_THAT(Inbox(other.transfer).BuildReceiveList(ListKind::Waiting).rows, IsEmpty());
    ASSERT_THAT(other.Received(), SizeIs(2));
    EXPECT_TRUE(*ReadFile(other.Received()[0].Note()) == note);
    EXPECT_FALSE(Exists(other.Received()[1].Note()));
    EXPECT_EQ(provider.MailboxCount(), 0U);
}

TEST_F(ProviderTest, LogsInInEveryWayAndNeverLogsThePassword) {
    const kit::MailProvider provider(true);
    Use(provider);
    settings.account.popBeforeSmtp = true;
    for (const SmtpAuthMethod method : {SmtpAuthMethod::Login, SmtpAuthMethod::Plain}) {
        settings.account.smtpAuth = method;
        Queue("a@example.org");
        EXPECT_EQ(SendAll(), 1U);
        EXPECT_TRUE(CheckAccount(settings.account).EndsWith("パスワード    　：　ＯＫ\n\n正常に動作しました。"));
    }
    const std::string password = kit::MailProvider::kPassword;
    EXPECT_THAT(LogText().Raw(), AllOf(HasSubstr("PASS *****"), Not(HasSubstr(password)), Not(HasSubstr(">>> AUTH")),
                                       Not(HasSubstr(EncodeBase64(password))), Not(HasSubstr("STAT"))));

    settings.account.password = "wrong";
    Queue("a@example.org");
    EXPECT_EQ(SendAll(), std::nullopt);
    EXPECT_EQ(CheckAccount(settings.account),
              "ＳＭＴＰサーバ　：　認証(AUTH)エラー\nＰＯＰ３サーバ　：　ＯＫ\nアカウント名  　：　ＯＫ\n"
              "パスワード    　：　エラー\n\n正常に動作しませんでした。");
    EXPECT_THAT(complaints, SizeIs(1));
}

TEST_F(ProviderTest, MailThatCanNeverGoIsSetAsideAndHoldsUpNoOther) {
    const kit::MailProvider provider;
    school.SetSystem("Postman", "SndSelectB", "1");
    Use(provider);
    const SpoolSet damaged = Queue("a@example.org", {}, ToBytes("not a note"));
    Queue("nobody@example.org");
    Queue("a@example.org\r\nRCPT TO:b@example.org");
    Queue("good@example.org");
    EXPECT_THAT(outbox.BuildSendList(ListKind::Waiting).rows, ElementsAre(Field(&MailRow::file, damaged.Base())));
    EXPECT_THAT(provider.Accepted(), SizeIs(1));
    const auto setAside = Field(&MailRow::processing, "自動削除[送信先エラー]");
    // Records come newest first, by the second each was queued in, so their order is the clock's.
    EXPECT_THAT(outbox.BuildSendList(ListKind::Records).rows,
                UnorderedElementsAre(setAside, setAside, Field(&MailRow::processing, "自動送信")));
}

TEST_F(ProviderTest, AMailThatIsPutOffHoldsUpNoOtherAndEveryWaitingMailIsListed) {
    const kit::MailProvider provider;
    school.SetSystem("Postman", "SndSelectB", "1");
    Use(provider);
    Queue("busy@example.org");
    Queue("good@example.org");
    const auto waiting = [&] {
        std::vector<std::string> addresses;
        for (const MailRow& row : outbox.BuildSendList(ListKind::Waiting).rows) {
            addresses.push_back(row.address.Raw());
        }
        return addresses;
    };
    EXPECT_THAT(waiting(), ElementsAre("busy@example.org"));
    EXPECT_THAT(provider.Accepted(), SizeIs(1));
    EXPECT_THAT(complaints, ElementsAre("busy@example.orgが認識できませんでした。"));

    // A provider that cannot be reached sends nothing more, and hides nothing.
    const kit::ReservedPort nobody;
    settings.account.smtpPort = nobody.Number();
    Queue("later@example.org");
    EXPECT_THAT(waiting(), ElementsAre("busy@example.org", "later@example.org"));
    EXPECT_THAT(complaints, SizeIs(2));
}

TEST_F(ProviderTest, AnAnswerToDataConcernsThatMailAlone) {
    const kit::MailProvider provider;
    school.SetSystem("Postman", "SndSelectB", "1");
    Use(provider);
    Queue("spam@example.org");
    Queue("good@example.org");
    Queue("full@example.org");
    Queue("huge@example.org");
    Queue("later@example.org");
    Queue("virus@example.org");
    Queue("also@example.org");
    const std::vector<MailRow> waiting = outbox.BuildSendList(ListKind::Waiting).rows;
    EXPECT_THAT(waiting, ElementsAre(Field(&MailRow::address, "full@example.org"),
                                     Field(&MailRow::address, "later@example.org")));
    EXPECT_THAT(provider.Accepted(), SizeIs(2));
    // After its text the address was taken: what is refused is the mail, for good or for now.
    const Sjis afterText[] = {
        "huge@example.org宛てのメールは、大きすぎるためサーバに断られました。送り直しません。",
        "later@example.org宛てのメールは、サーバに後回しにされました。次の転送でもう一度送ります。",
        "virus@example.org宛てのメールは、内容のためサーバに断られました。送り直しません。"};
    // The box has each sentence on a line of its own, and the server's words below.
    const auto box = [](const Sjis& text, const Sjis& reply) {
        return text.Replaced("。", "。\n") + "(" + reply + ")";
    };
    EXPECT_THAT(complaints, ElementsAre("DATAが認識できませんでした。", "DATAが認識できませんでした。",
                                        box(afterText[0], "552 Message size exceeds fixed maximum message size"),
                                        box(afterText[1], "451 4.3.0 Please try again later"),
                                        box(afterText[2], "554 5.7.1 Message content rejected")));
    for (const Sjis& text : afterText) {
        EXPECT_TRUE(LogText().Contains("SMTP:" + text)) << text;
    }
    // Refused for what they hold, not for their address.
    const auto refused = Field(&MailRow::processing, "自動削除[内容エラー]");
    EXPECT_THAT(outbox.BuildSendList(ListKind::Records).rows,
                UnorderedElementsAre(refused, refused, refused, Field(&MailRow::processing, "自動送信"),
                                     Field(&MailRow::processing, "自動送信")));
}

TEST_F(ProviderTest, AServerSilentAfterQuitEndsTheRunAfterOneWait) {
    const kit::MailProvider provider;
    school.SetSystem("Postman", "SndSelectB", "1");
    Use(provider);
    settings.account.timeout = std::chrono::seconds(1);
    for (int i = 0; i < 30; ++i) {
        Queue(Format("mute%d@example.org", i));
    }
    const std::vector<MailRow> waiting = outbox.BuildSendList(ListKind::Waiting).rows;
    EXPECT_THAT(waiting, SizeIs(29));
    EXPECT_THAT(provider.Accepted(), SizeIs(1));
    EXPECT_THAT(complaints, ElementsAre("ＳＭＴＰサーバに接続されていません。"));
    EXPECT_THAT(outbox.BuildSendList(ListKind::Records).rows, ElementsAre(Field(&MailRow::processing, "自動送信")));

    // By hand, too.
    complaints.clear();
    EXPECT_EQ(outbox.SendByHand(waiting), 1U);
    EXPECT_THAT(provider.Accepted(), SizeIs(2));
    EXPECT_THAT(complaints, ElementsAre("ＳＭＴＰサーバに接続されていません。"));
}

TEST_F(ProviderTest, AMailIsFiledAsSentBeforeTheFarewell) {
    using End = ScriptedPeer::End;
    const SpoolSet set = Queue("a@x");
    const SpoolSet copy(settings.logDir / set.Base().Leaf());
    constexpr std::size_t kReplyToQuit = 6;
    bool wasFiled = false;
    {
        const ScriptedPeer peer({"220", "250", "250", "250", "354", "250 ok", "221 bye"}, End::HangsUp, "\r\n",
                                [&](std::size_t reply) {
                                    if (reply == kReplyToQuit) {
                                        wasFiled = Exists(copy.Marker()) && !Exists(set.Marker());
                                    }
                                });
        peer.Join(settings.account, End::HangsUp);
        EXPECT_EQ(SendAll(), 1U);
    }
    EXPECT_TRUE(wasFiled);
    EXPECT_THAT(complaints, IsEmpty());

    // Killed while it was being filed: the whole copy is there, and the set is still queued.
    school.SetSystem("Postman", "SndSelectB", "1");
    Reload();
    const SpoolSet again = Queue("b@x");
    ASSERT_TRUE(again.CopyTo(settings.logDir));
    EXPECT_THAT(outbox.BuildSendList(ListKind::Waiting).rows, IsEmpty());
    EXPECT_FALSE(Exists(again.Marker()));
    EXPECT_THAT(complaints, IsEmpty());
}

TEST_F(ProviderTest, MailStaysQueuedWhateverElseGoesWrong) {
    using End = ScriptedPeer::End;
    const std::tuple<std::vector<std::string>, End, Sjis> cases[] = {
        {{}, End::Stalls, "ＳＭＴＰサーバに接続できませんでした。\n127.0.0.1:"},
        {{"554 no"}, End::HangsUp, "127.0.0.1が認識できませんでした。"},
        {{"220", "250", "550 no"}, End::HangsUp, "MAIL FROM: <midori@school.example>が認識できませんでした。"},
        {{"220", "250", "250", "451 later"}, End::HangsUp, "a@xが認識できませんでした。"},
        {{"220", "250", "250"}, End::HangsUp, "ＳＭＴＰサーバに接続されていません。"},
        {{"220", "250", "250", "250", "451 later"}, End::HangsUp, "DATAが認識できませんでした。"},
        {{"220", "250", "250", "250", "354"}, End::HangsUp, "ＳＭＴＰサーバに接続されていません。"},
        {{"220", "250", "250", "250", "354", "451 later"},
         End::HangsUp,
         "a@x宛てのメールは、サーバに後回しにされました。\n次の転送でもう一度送ります。\n(451 later)"}};
    const SpoolSet set = Queue("a@x");
    for (const auto& [replies, end, complaint] : cases) {
        Reload();
        const ScriptedPeer peer(replies, end);
        peer.Join(settings.account, end);
        EXPECT_EQ(SendAll(), 0U);
        EXPECT_THAT(RawTexts(std::exchange(complaints, {})), ElementsAre(StartsWith(complaint.Raw())));
        EXPECT_TRUE(Exists(set.Marker())) << complaint;
    }
    const ScriptedPeer peer({"220", "250-x\r\n250-AUTH CRAM-MD5\r\n250 y"}, End::HangsUp);
    peer.Join(settings.account, End::HangsUp);
    settings.account.smtpAuth = SmtpAuthMethod::CramMd5;
    EXPECT_EQ(SendAll(), 0U);
    EXPECT_THAT(complaints, ElementsAre("AUTH CRAM-MD5が認識できませんでした。"));
}

TEST_F(ProviderTest, AServerThatCannotBeReachedIsNamedWithItsPort) {
    const kit::ReservedPort nobody;
    school.SetSystem("Internet", "LogFile", "1");
    Reload();
    settings.account.smtpHost = settings.account.pop3Host = "127.0.0.1";
    settings.account.smtpPort = settings.account.pop3Port = nobody.Number();
    Queue("a@x");
    EXPECT_EQ(SendAll(), 0U);
    EXPECT_FALSE(FetchMail(transfer));
    const Sjis unreached = Format("127.0.0.1:%d (%s)", nobody.Number(), ConnectErrorText(Status::Error(ECONNREFUSED)));
    EXPECT_THAT(RawTexts(complaints), ElementsAre(Sjis("ＳＭＴＰサーバに接続できませんでした。\n" + unreached).Raw(),
                                                  Sjis("ＰＯＰ３サーバに接続できませんでした。\n" + unreached).Raw()));
    EXPECT_THAT(LogText().Raw(), HasSubstr(Sjis("接続できませんでした。 " + unreached).Raw()));
}

TEST_F(ProviderTest, ABrokenConnectionKeepsWholeMailAndNoHalfOne) {
    using End = ScriptedPeer::End;
    for (const std::vector<std::string>& last : {std::vector<std::string>{}, {"+OK\r\nhalf"}}) {
        std::vector<std::string> replies = {"+OK", "+OK", "+OK", "+OK 3 9", "-ERR", "-ERR", "+OK\r\n..\r\n.a\r\n."};
        replies.insert(replies.end(), last.begin(), last.end());
        const ScriptedPeer peer(replies, End::HangsUp);
        peer.Join(settings.account, End::HangsUp);
        EXPECT_FALSE(FetchMail(transfer));
        EXPECT_THAT(std::exchange(complaints, {}), ElementsAre("ＰＯＰ３サーバに接続されていません。"));
        ASSERT_THAT(FetchedFiles(), SizeIs(1));
        EXPECT_EQ(*ReadText(FetchedFiles()[0].path), ".\r\na\r\n");
        ASSERT_TRUE(RemoveFile(FetchedFiles()[0].path));
        // The next is another server, which has never given this mail.
        ASSERT_TRUE(RemoveFile(settings.spoolPath / "POSTMAN.UID"));
    }
}

TEST_F(ProviderTest, AReplyLineWithoutAnEndBreaksTheConnectionSoon) {
    using End = ScriptedPeer::End;
    const std::tuple<bool, std::vector<std::string>, Sjis> cases[] = {
        {false, {}, "ＰＯＰ３サーバに接続できませんでした。\n127.0.0.1:"},
        {false, {"+OK\r\n", "+OK\r\n", "+OK\r\n"}, "ＰＯＰ３サーバに接続されていません。"},
        {false, {"+OK\r\n", "+OK\r\n", "+OK\r\n", "+OK 1 9\r\n"}, "ＰＯＰ３サーバに接続されていません。"},
        {true, {}, "ＳＭＴＰサーバに接続できませんでした。\n127.0.0.1:"},
        {true, {"220\r\n"}, "ＳＭＴＰサーバに接続されていません。"},
    };
    Queue("a@x");
    for (const auto& [sends, replies, complaint] : cases) {
        ScriptedPeer peer(replies, End::Babbles, "");
        peer.Join(settings.account, End::Babbles);
        EXPECT_FALSE(sends ? SendAll() != 0U : FetchMail(transfer));
        EXPECT_THAT(RawTexts(std::exchange(complaints, {})), ElementsAre(StartsWith(complaint.Raw())));
        // Besides what the sockets' buffers hold.
        EXPECT_LT(peer.Babbled(), 16U << 20) << complaint;
    }
}

// A listing, or another reply of many lines, that goes on without end is given up on soon, as a broken connection: no
// more lines than there are mails, nor than any server sends otherwise. Nothing is fetched or sent.
TEST_F(ProviderTest, AListingOrAReplyWithoutAnEndBreaksTheConnectionSoon) {
    using End = ScriptedPeer::End;
    const struct {
        const char* name;
        std::vector<std::string> replies;
        bool sends = false;
        bool capabilities = false;
        Sjis complaint = "ＰＯＰ３サーバに接続されていません。";
    } cases[] = {
        {"unique ids", {"+OK", "+OK", "+OK", "+OK 2 9", "+OK"}},
        {"sizes", {"+OK", "+OK", "+OK", "+OK 2 9", "-ERR", "+OK"}},
        {"capabilities", {"+OK", "+OK"}, false, true, "ＰＯＰ３サーバに接続できませんでした。\n127.0.0.1:"},
        {"a reply to EHLO", {"220 ready"}, true, false, "ＳＭＴＰサーバに接続されていません。"},
    };
    Queue("a@x");
    for (const auto& [name, replies, sends, capabilities, complaint] : cases) {
        SCOPED_TRACE(name);
        ScriptedPeer peer(replies, End::Lists);
        if (capabilities) {
            peer.AnswerCapa();
        }
        if (sends) {
            peer.ListAsReplyLines();
        }
        peer.Join(settings.account, End::Lists);
        EXPECT_FALSE(sends ? SendAll() != 0U : FetchMail(transfer));
        EXPECT_THAT(RawTexts(std::exchange(complaints, {})), ElementsAre(StartsWith(complaint.Raw())));
        // Besides what the sockets' buffers hold.
        EXPECT_LT(peer.Babbled(), 16U << 20);
        EXPECT_THAT(FetchedFiles(), IsEmpty());
    }
}

TEST_F(ProviderTest, AMailTooLargeOrWithALineWithoutAnEndStaysWithTheServer) {
    using End = ScriptedPeer::End;
    // Lines without an end, and lines that never end the mail.
    for (const std::string lineEnd : {"", "\r\n"}) {
        std::vector<std::string> replies = {"+OK", "+OK", "+OK", "+OK 2 9", "-ERR", "-ERR", "+OK\r\na\r\n.", "+OK"};
        for (std::string& reply : replies) {
            reply += lineEnd.empty() ? "\r\n" : "";
        }
        ScriptedPeer peer(replies, End::Babbles, lineEnd);
        peer.Join(settings.account, End::Babbles);
        EXPECT_FALSE(FetchMail(transfer));
        EXPECT_THAT(std::exchange(complaints, {}), ElementsAre("ＰＯＰ３サーバに接続されていません。"));
        // The second mail has begun, so that the client gave up on it and waited for no time-out.
        const std::uint64_t babbled = peer.Babbled();
        EXPECT_GT(babbled, 0U);
        EXPECT_LT(babbled, ScriptedPeer::kMostBabbled);
        ASSERT_THAT(FetchedFiles(), SizeIs(1));
        EXPECT_EQ(*ReadText(FetchedFiles()[0].path), "a\r\n");
        ASSERT_TRUE(RemoveFile(FetchedFiles()[0].path));
        // The next is another server, which has never given this mail.
        ASSERT_TRUE(RemoveFile(settings.spoolPath / "POSTMAN.UID"));
    }
}

TEST_F(ProviderTest, AMailListedTooLargeStaysWithTheServerAndTheNextIsFetched) {
    using End = ScriptedPeer::End;
    // A greeting far longer than the protocols allow is still a greeting.
    ScriptedPeer peer({"+OK " + std::string(2000, 'g'), "+OK", "+OK", "+OK 2 70000003", "-ERR",
                       Format("+OK\r\n1 %d\r\n2 3\r\n.", static_cast<int>(Pop3Client::kLargestMail + 1)).Raw(),
                       "+OK\r\nFrom: Tanaka <tanaka@example.org>\r\nSubject: =?utf-8?B?5YuV55S7?=\r\n\r\n.",
                       "+OK\r\nb\r\n.", "+OK", "+OK"},
                      End::HangsUp);
    // Told also where nothing else is logged.
    school.SetSystem("Internet", "LogFile", "0");
    Reload();
    peer.Join(settings.account, End::HangsUp);
    EXPECT_TRUE(FetchMail(transfer));
    EXPECT_THAT(complaints,
                ElementsAre("６４ＭＢを超えるメールが1通あり、受信できませんでした。\nプロバイダのサーバに残って"
                            "います。\n『動画』 tanaka@example.org"));
    EXPECT_THAT(LogText().Raw(), AllOf(HasSubstr(Sjis("POP3:1受信ｻｲｽﾞ超過\r\n").Raw()), Not(HasSubstr("RETR"))));
    const std::vector<std::string> heard = peer.Heard();
    EXPECT_THAT(heard, testing::IsSupersetOf({"TOP 1 0\r\n", "RETR 2\r\n", "DELE 2\r\n"}));
    EXPECT_THAT(heard, Not(testing::Contains(testing::AnyOf("RETR 1\r\n", "DELE 1\r\n"))));
    ASSERT_THAT(FetchedFiles(), SizeIs(1));
    EXPECT_EQ(*ReadText(FetchedFiles()[0].path), "b\r\n");
}

TEST_F(ProviderTest, AServerThatEndsItsLinesInLfAloneIsReadAtOnce) {
    using End = ScriptedPeer::End;
    const ScriptedPeer peer(
        {"+OK", "+OK", "+OK", "+OK 1 9", "+OK\n1 a\n.", "+OK\n1 9\n.", "+OK\nSubject: a\n\n..b\rc\n.", "+OK", "+OK"},
        End::Stalls, "\n");
    peer.Join(settings.account, End::Stalls);
    EXPECT_TRUE(FetchMail(transfer));
    EXPECT_THAT(complaints, IsEmpty());
    ASSERT_THAT(FetchedFiles(), SizeIs(1));
    EXPECT_EQ(*ReadText(FetchedFiles()[0].path), "Subject: a\r\n\r\n.b\rc\r\n");
}

TEST_F(ProviderTest, AMailThatTheServerKeepsIsStoredOnce) {
    using End = ScriptedPeer::End;
    const auto exchange = [&](std::vector<std::string> replies) {
        replies.insert(replies.begin(), {"+OK", "+OK", "+OK"});
        const ScriptedPeer peer(replies, End::HangsUp);
        peer.Join(settings.account, End::HangsUp);
        return FetchMail(transfer);
    };
    const std::string first = "+OK 20\r\nMessage-ID: <1@x>\r\n\r\none\r\n.";
    const std::string second = "+OK\r\nMessage-Id:\r\n <2@x>\r\n\r\ntwo\r\n.";
    const std::string sizes = "+OK\r\n1 20\r\n2 20\r\n.";
    // New mails are deleted together once they are on the disk; those known again one by one.
    const std::vector<std::string> fresh = {"+OK 2 40", "-ERR", sizes, first, second, "-ERR no", "-ERR no", "+OK"};
    const std::vector<std::string> unlisted = {"+OK 2 40", "-ERR", sizes, first, "-ERR no", second, "-ERR no", "+OK"};
    // Known by its id, a mail is deleted unread once its header shows that it is the one taken.
    const std::vector<std::string> listed = {"+OK 2 40", "+OK\r\n1 a\r\n2 b\r\n.",
                                             sizes,      "+OK\r\nMessage-ID: <1@x>\r\n\r\n.",
                                             "-ERR",     "+OK\r\nMessage-Id:\r\n <2@x>\r\n\r\n.",
                                             "-ERR",     "+OK"};
    for (const bool hasUidl : {false, true}) {
        for (int run = 0; run < 3; ++run) {
            std::vector<std::string> replies = run == 0 ? fresh : unlisted;
            if (hasUidl) {
                replies = run == 0 ? fresh : listed;
                replies[1] = listed[1];
            }
            EXPECT_TRUE(exchange(replies)) << hasUidl << run;
        }
        EXPECT_THAT(complaints, IsEmpty());
        ASSERT_THAT(FetchedFiles(), SizeIs(2)) << hasUidl;
        EXPECT_THAT(ReadText(FetchedFiles()[1].path)->Raw(), HasSubstr("two"));
        for (const FileInfo& file : FetchedFiles()) {
            ASSERT_TRUE(RemoveFile(file.path));
        }
        ASSERT_TRUE(RemoveFile(settings.spoolPath / "POSTMAN.UID"));
    }

    // The line drops before the reply to DELE.
    const std::string third = "+OK\r\nMessage-ID: <3@x>\r\n\r\nthree\r\n.";
    EXPECT_FALSE(exchange({"+OK 1 20", "-ERR", "+OK\r\n1 20\r\n.", third}));
    complaints.clear();
    EXPECT_TRUE(exchange({"+OK 1 20", "-ERR", "+OK\r\n1 20\r\n.", third, "+OK", "+OK"}));
    EXPECT_THAT(FetchedFiles(), SizeIs(1));
}

TEST_F(ProviderTest, NoMailIsDeletedBeforeItIsOnTheDisk) {
    using End = ScriptedPeer::End;
    const std::string sizes = "+OK\r\n1 20\r\n2 20\r\n.";
    const std::string first = "+OK\r\nMessage-ID: <1@x>\r\n\r\none\r\n.";
    const std::string second = "+OK\r\nMessage-ID: <2@x>\r\n\r\ntwo\r\n.";
    // Each mail is written and renamed into place unsynced; the next step is the first sync.
    for (const bool syncs : {true, false}) {
        ScriptedPeer peer({"+OK", "+OK", "+OK", "+OK 2 40", "-ERR", sizes, first, second, "+OK", "+OK", "+OK"},
                          End::HangsUp);
        peer.Join(settings.account, End::HangsUp);
        {
            const kit::FailingDisk disk({.after = syncs ? 1000 : 4, .within = ".NML"});
            EXPECT_EQ(FetchMail(transfer), syncs);
        }
        const std::vector<std::string> heard = peer.Heard();
        const auto at = [&](const std::string& line) { return std::ranges::find(heard, line) - heard.begin(); };
        if (syncs) {
            EXPECT_LT(at("RETR 2\r\n"), at("DELE 1\r\n"));
            EXPECT_LT(at("DELE 2\r\n"), std::ssize(heard));
            EXPECT_THAT(FetchedFiles(), SizeIs(2));
        } else {
            EXPECT_THAT(heard, Not(testing::Contains(StartsWith("DELE"))));
            EXPECT_THAT(complaints, ElementsAre("NMLファイルが作成できません。"));
            EXPECT_THAT(FetchedFiles(), IsEmpty());
        }
        for (const FileInfo& file : FetchedFiles()) {
            ASSERT_TRUE(RemoveFile(file.path));
        }
        RemoveFile(settings.spoolPath / "POSTMAN.UID").Ignore();
        complaints.clear();
    }
}

TEST_F(ProviderTest, AMailIsDeletedUnreadOnlyWhenItIsCertainlyTheOneTaken) {
    for (const std::string ids : {"number", "same", "kept", "none"}) {
        kit::CarelessPop3 server(ids);
        settings.account.pop3Host = "127.0.0.1";
        settings.account.pop3Port = server.Port();
        int delivered = 0;
        for (const int arriving : {2, 3, 1}) {
            for (int i = 0; i < arriving; ++i) {
                ++delivered;
                server.Deliver(PlainMail(Format("mail %d", delivered), Format("Message-ID: <%d@x>\r\n", delivered)));
            }
            EXPECT_TRUE(FetchMail(transfer)) << ids;
        }
        std::set<std::string> subjects;
        for (const FileInfo& file : FetchedFiles()) {
            subjects.insert(ReadText(file.path)->Raw());
            ASSERT_TRUE(RemoveFile(file.path));
        }
        EXPECT_THAT(subjects, SizeIs(delivered)) << ids;
        EXPECT_EQ(server.MailboxCount(), ids == "kept" ? 6U : 0U) << ids;
        EXPECT_THAT(complaints, IsEmpty());
    }
}

TEST_F(ProviderTest, AServerThatRefusesDeleAndShiftsItsIdsGivesEveryMailOnce) {
    for (const std::string ids : {"number+kept", "fresh+kept"}) {
        kit::CarelessPop3 server(ids);
        settings.account.pop3Host = "127.0.0.1";
        settings.account.pop3Port = server.Port();
        for (int i = 1; i <= 12; ++i) {
            server.Deliver(PlainMail(Format("mail %d", i), Format("Message-ID: <%d@x>\r\n", i)));
        }
        // A mail program elsewhere takes one away between the runs, and each run's mail is taken in.
        std::multiset<std::string> mails;
        for (const std::size_t withdrawn : {0, 3, 7}) {
            server.Withdraw(withdrawn);
            EXPECT_TRUE(FetchMail(transfer)) << ids;
            for (const FileInfo& file : FetchedFiles()) {
                mails.insert(ReadText(file.path)->Raw());
                ASSERT_TRUE(RemoveFile(file.path));
            }
        }
        EXPECT_EQ(mails.size(), 12U) << ids;
        EXPECT_EQ(std::set(mails.begin(), mails.end()).size(), 12U) << ids;
        EXPECT_THAT(complaints, IsEmpty());
        ASSERT_TRUE(RemoveFile(settings.spoolPath / "POSTMAN.UID"));
    }
}

TEST_F(ProviderTest, AMailIsKnownAgainOnlyByItsMessageIdAndSizeTogether) {
    kit::CarelessPop3 server("fresh+kept");
    settings.account.pop3Host = "127.0.0.1";
    settings.account.pop3Port = server.Port();
    // After the first is remembered, the same Message-ID with another size comes; and a mail without any.
    const std::vector<std::vector<std::string>> arriving = {
        {PlainMail("first", "Message-ID: <1@x>\r\n"), PlainMail("no id")},
        {PlainMail("first, longer", "Message-ID: <1@x>\r\n")},
        {}};
    std::multiset<std::string> subjects;
    for (const std::vector<std::string>& mails : arriving) {
        for (const std::string& mail : mails) {
            server.Deliver(mail);
        }
        EXPECT_TRUE(FetchMail(transfer));
        for (const FileInfo& file : FetchedFiles()) {
            const Sjis text = *ReadText(file.path);
            subjects.insert(text.Mid(text.Find("Subject: ")).Before("\r\n").Raw());
            ASSERT_TRUE(RemoveFile(file.path));
        }
    }
    EXPECT_EQ(subjects.count("Subject: first"), 1U);
    EXPECT_EQ(subjects.count("Subject: first, longer"), 1U);
    // Known by its header instead, never taken for another.
    EXPECT_EQ(subjects.count("Subject: no id"), 1U);
}

// The log names each mail by the Message-ID its sender chose: a control character there would begin an entry of its
// own, as if the gateway had written it, or steer the terminal that shows the log.
TEST_F(ProviderTest, AMessageIdReachesTheLogWithoutItsControlCharacters) {
    school.SetSystem("Internet", "LogFile", "1");
    Reload();
    kit::CarelessPop3 server("kept");
    settings.account.pop3Host = "127.0.0.1";
    settings.account.pop3Port = server.Port();
    server.Deliver(PlainMail("forged", "Message-ID: <1@x>\r2026/04/05,09:07:00 POP3:\x1b[2J\r\n"));
    EXPECT_TRUE(FetchMail(transfer));
    const std::string log = LogText().Raw();
    EXPECT_THAT(log, HasSubstr("Message-ID: <1@x>?2026/04/05,09:07:00 POP3:?[2J\r\n"));
    EXPECT_THAT(log, Not(testing::ContainsRegex("[\x01-\x09\x0b\x0c\x0e-\x1f\x7f]")));
}

TEST_F(ProviderTest, AMailWithoutMessageIdComesInOnceFromAServerThatKeepsIt) {
    for (const std::string ids : {"kept", "number+kept", "fresh+kept", "none+kept"}) {
        kit::CarelessPop3 server(ids);
        settings.account.pop3Host = "127.0.0.1";
        settings.account.pop3Port = server.Port();
        // Of one size, and told apart by their headers alone.
        server.Deliver(PlainMail("no id 1"));
        server.Deliver(PlainMail("no id 2"));
        std::multiset<std::string> mails;
        for (int exchange = 0; exchange < 3; ++exchange) {
            EXPECT_TRUE(FetchMail(transfer)) << ids;
            for (const FileInfo& file : FetchedFiles()) {
                mails.insert(ReadText(file.path)->Raw());
                ASSERT_TRUE(RemoveFile(file.path));
            }
            if (exchange == 0) {
                server.Deliver(PlainMail("no id 3"));
            }
        }
        EXPECT_EQ(mails.size(), 3U) << ids;
        EXPECT_EQ(std::set(mails.begin(), mails.end()).size(), 3U) << ids;
        EXPECT_EQ(server.MailboxCount(), 3U) << ids;
        EXPECT_THAT(complaints, IsEmpty());
        ASSERT_TRUE(RemoveFile(settings.spoolPath / "POSTMAN.UID"));
    }
}

TEST_F(ProviderTest, TwoMailsWithoutMessageIdWithTheSameHeaderAndSizeBothComeInOnce) {
    // Where the server gives ids, stable, numbered or new at each connection; without any, they cannot be told apart.
    for (const std::string ids : {"kept", "number+kept", "fresh+kept"}) {
        kit::CarelessPop3 server(ids);
        settings.account.pop3Host = "127.0.0.1";
        settings.account.pop3Port = server.Port();
        std::multiset<std::string> mails;
        for (const std::string body : {"alarm 1", "alarm 2", "", "alarm 3"}) {
            if (!body.empty()) {
                server.Deliver("Subject: alarm\r\nTo: midori@school.example\r\n\r\n" + body + "\r\n");
            }
            EXPECT_TRUE(FetchMail(transfer)) << ids;
            for (const FileInfo& file : FetchedFiles()) {
                mails.insert(ReadText(file.path)->Raw());
                ASSERT_TRUE(RemoveFile(file.path));
            }
        }
        EXPECT_EQ(mails.size(), 3U) << ids;
        EXPECT_EQ(std::set(mails.begin(), mails.end()).size(), 3U) << ids;
        EXPECT_THAT(complaints, IsEmpty());
        ASSERT_TRUE(RemoveFile(settings.spoolPath / "POSTMAN.UID"));
    }
}

TEST_F(ProviderTest, AMailSentAgainAfterTheServerDeletedItComesInAgain) {
    // Ids numbered as the messages, new at each connection, or none: the same id, the same header, the same size.
    for (const std::string ids : {"number", "fresh", "none"}) {
        kit::CarelessPop3 server(ids);
        settings.account.pop3Host = "127.0.0.1";
        settings.account.pop3Port = server.Port();
        // Each time taken in before the next comes; one still waiting in the spool would stand for both.
        for (int time = 1; time <= 2; ++time) {
            server.Deliver(PlainMail("again"));
            EXPECT_TRUE(FetchMail(transfer)) << ids;
            ASSERT_THAT(FetchedFiles(), SizeIs(1)) << ids << time;
            ASSERT_TRUE(RemoveFile(FetchedFiles()[0].path));
        }
        EXPECT_EQ(server.MailboxCount(), 0U) << ids;
    }
    EXPECT_THAT(complaints, IsEmpty());
}

TEST_F(ProviderTest, AMessageIdLongerThanAnyLineIsNoId) {
    kit::CarelessPop3 server("kept");
    settings.account.pop3Host = "127.0.0.1";
    settings.account.pop3Port = server.Port();
    Sjis folded = "<";
    for (int i = 0; i < 100; ++i) {
        folded += Sjis::Repeat('a', 100) + "\r\n ";
    }
    server.Deliver(PlainMail("long", "Message-ID: " + folded + "@x>\r\n"));
    EXPECT_TRUE(FetchMail(transfer));
    EXPECT_THAT(FetchedFiles(), SizeIs(1));
    EXPECT_LT(Inspect(settings.spoolPath / "POSTMAN.UID")->size, 1000U);
}

TEST_F(ProviderTest, AMailStoredByARunKilledBeforeItRememberedItIsNotStoredAgain) {
    kit::CarelessPop3 server("number");
    settings.account.pop3Host = "127.0.0.1";
    settings.account.pop3Port = server.Port();
    const std::string mail = PlainMail("kept", "Message-ID: <k@x>\r\n");
    Fetched(mail);
    server.Deliver(mail);
    server.Deliver(PlainMail("new", "Message-ID: <n@x>\r\n"));
    // That run may have been killed before the folder was synced: it is, before the server deletes anything.
    const std::string folder = settings.FetchedFolder().Native();
    SetDiskGuard([&](DiskStep step, const std::string& path) {
        return step == DiskStep::Sync && path == folder ? Status::Error(EIO) : Status();
    });
    EXPECT_FALSE(FetchMail(transfer));
    SetDiskGuard({});
    EXPECT_THAT(complaints, ElementsAre("NMLファイルが作成できません。"));
    EXPECT_EQ(server.MailboxCount(), 2U);
    EXPECT_TRUE(FetchMail(transfer));
    EXPECT_THAT(FetchedFiles(), SizeIs(2));
    EXPECT_EQ(server.MailboxCount(), 0U);
}

TEST_F(ProviderTest, AFullDiskLeavesMailWithTheProvider) {
    kit::MailProvider provider;
    Use(provider);
    provider.Deliver(PlainMail("first"));
    provider.Deliver(PlainMail("second"));
    {
        const kit::FailingDisk disk({.after = 4, .within = ".NML"});
        EXPECT_FALSE(FetchMail(transfer));
    }
    EXPECT_THAT(complaints, ElementsAre("NMLファイルが作成できません。"));
    // Mails are stored while the next is fetched, so the disk may have failed the first one too.
    EXPECT_GE(provider.MailboxCount(), 1U);
    EXPECT_EQ(FetchedFiles().size() + provider.MailboxCount(), 2U);
    EXPECT_TRUE(FetchMail(transfer));
    EXPECT_THAT(FetchedFiles(), SizeIs(2));
}

}  // namespace
}  // namespace kuralim::gateway
