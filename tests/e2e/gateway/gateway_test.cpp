#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <thread>

#include "base/descriptor.h"
#include "base/files.h"
#include "base/format.h"
#include "formats/base64.h"
#include "formats/spool_set.h"
#include "formats/tagged_record.h"
#include "gateway/scripted_peer.h"
#include "kit/mail_provider.h"
#include "kit/note_builder.h"
#include "kit/qt/virtual_desktop.h"
#include "kit/school.h"
#include "kit/unanswering_host.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"

namespace kuralim {
namespace {

/// Whether a program has ended, waited for or not.
bool HasEnded(int id) {
    std::ifstream status(Format("/proc/%d/stat", id).Utf8());
    std::string state;
    return !(status.ignore(std::numeric_limits<std::streamsize>::max(), ')') >> state) || state == "Z";
}

/// Tells a program waiting for a server to end, and expects it to end soon, without waiting for the server.
void ExpectToEndWhenTold(kit::DesktopProgram& program) {
    program.Signal(SIGTERM);
    const bool ended = kit::WaitUntil([&] { return HasEnded(program.ProcessId()); });
    EXPECT_TRUE(ended) << "still waiting for the server";
    if (!ended) {
        program.Signal(SIGKILL);
    }
    const int exitCode = program.WaitForExit();
    if (ended) {
        EXPECT_EQ(exitCode, 0);
    }
}

class Gateway : public testing::Test {
protected:
    Gateway() {
        provider.Configure(school.System());
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.save(ToQtPath(picture));
    }

    void MailArrives(const std::string& subject) {
        provider.Deliver(
            kit::RunMailTool({"compose", "iso-2022-jp", "midori@school.example", subject,
                              "あしたは遠足です。\nhttp://example.org/ を見てください。\n", picture.Native()}));
    }

    /// The server imports at its start and then once a minute.
    std::vector<TaggedRecord> MailboxAfterImport(std::int32_t member) {
        school.StopServer();
        school.StartServer();
        EXPECT_TRUE(kit::WaitUntil([&] { return SpoolSet::List(school.SpoolPath() / "RECEIVE").empty(); }));
        return school.Login(member).AskRecords("110 MAIL-LIST");
    }

    /// Runs one exchange as the server's schedule would, and gives its exit code and what it told.
    std::pair<int, std::string> Exchange(const kit::School& at) {
        const Path told = at.Root() / Format("told%d.txt", ++m_exchanges);
        Process program = *Process::Start(kit::BuiltProgram("POSTMAN"), {"--exchange"},
                                          {.environment = at.Environment(), .output = told});
        const int exitCode = program.Wait();
        return {exitCode, std::string(AsChars(ReadFile(told).ValueOr({})))};
    }

    kit::School school;
    kit::MailProvider provider;
    const Path picture = school.Root() / "picture.png";

private:
    int m_exchanges = 0;
};

TEST_F(Gateway, ATeacherSendsAPupilsMailAndPassesTheAnswerOn) {
    school.StartServer();
    school.Login(kit::kPupil)
        .SendMail({{"MAIL", "あさがおのこと"}, {"TOXI", "鈴木さん <suzuki@example.org>"}, {"ENV", "2"}},
                  kit::NoteBuilder("あさがお").Text("めが出ました\n").Picture(*ReadFile(picture)).Encode());
    MailArrives("遠足のお知らせ");

    kit::VirtualDesktop desktop;
    const auto environment = school.Environment();
    auto program = desktop.Start("POSTMAN", {"90901"}, school.Programs(), Path::FromUtf8(environment.at("TEMP")));
    auto window = desktop.Window("インターネットメール転送");
    window.WaitForText("あさがおのこと").Screenshot("gateway-send").Click("送信");
    desktop.Window("確認").WaitForText("送信します").Screenshot("gateway-confirm").Click("はい");
    window.WaitForText("◆送信待ちのメールはありません。").Click("送信記録").WaitForText("90901送信");
    window.Screenshot("gateway-records");
    EXPECT_THAT(kit::RunMailTool({"describe", provider.Accepted().at(0).Native()}),
                testing::AllOf(testing::HasSubstr("めが出ました"), testing::HasSubstr("KRPM0101.PNG")));

    window.Click("受信待ち").WaitForText("遠足のお知らせ").Screenshot("gateway-receive").Click("内容の表示");
    desktop.Window("ノートを読もう*").WaitUntilActive().Screenshot("gateway-note").Close().WaitUntilClosed();
    window.Click("受信", "ctrl");
    desktop.Window("受信者の変更")
        .Choose("どこの", "３年１組")
        .Choose("だれへ", " 2番*")
        .Screenshot("gateway-recipient")
        .Click("決めた");
    desktop.Window("確認").Click("はい");
    window.WaitForText("◆受信待ちのメールはありません。");
    ASSERT_TRUE(kit::WaitUntil([&] { return !desktop.HasWindow("確認"); }));
    window.Click("受信記録").WaitForText("90901受信").Screenshot("gateway-receive-records");

    window.Click("その他");
    auto sheet = desktop.Window("インターネットメール転送－その他");
    sheet.Screenshot("gateway-sharing").Click("自動送信の設定").Screenshot("gateway-send-rules");
    sheet.Click("自動受信の設定").Screenshot("gateway-receive-rules").Click("特別な設定").Screenshot("gateway-special");
    sheet.Click("やめる").WaitUntilClosed();
    window.Click("終了");
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_THAT(MailboxAfterImport(kit::kClassmate), testing::SizeIs(1));
}

TEST_F(Gateway, TheScheduleSetUpInTheSettingsProgramBringsMailToATeacher) {
    kit::VirtualDesktop desktop;
    auto program = desktop.Start("POSTCFG", {}, school.Programs(), Path::FromUtf8(school.Environment().at("TEMP")));
    auto window = desktop.Window("インターネットメールの設定");
    window.Click("クラリム⇔*").Click("随時転送を行う").Enter("分おきに接続", "1").Screenshot("postcfg");
    window.Click("メールアカウント情報の設定");
    auto account = desktop.Window("メールアカウント情報の設定");
    account.Screenshot("postcfg-account").Click("詳細設定").Screenshot("postcfg-details").Click("確認");
    desktop.Window("動作チェック").WaitForText("正常に動作しました。").Screenshot("postcfg-check").Click("確認");
    account.Click("やめる").WaitUntilClosed();
    window.Click("設定");
    EXPECT_EQ(program.WaitForExit(), 0);

    MailArrives("90901 職員会議");
    // As kuralim-setup writes it: the exchange without the desktop's libraries.
    school.SetSystem("Postman", "Exec", "env -u DISPLAY " + kit::BuiltProgram("POSTMAN-EXCHANGE").Text());
    school.StartServer();
    ASSERT_TRUE(kit::WaitUntil(
        [&] { return provider.MailboxCount() == 0 && ListFiles(school.SpoolPath() / "RECEIVE/TEMP").empty(); },
        std::chrono::minutes(3)));
    const std::vector<TaggedRecord> mailbox = MailboxAfterImport(kit::kTeacher);
    ASSERT_THAT(mailbox, testing::SizeIs(1));
    EXPECT_TRUE(mailbox[0].Get("MAIL").Contains("職員会議"));
}

TEST_F(Gateway, WithoutTheTeacherMenuItRefusesAndMovesNoMail) {
    MailArrives("遠足のお知らせ");
    kit::VirtualDesktop desktop;
    auto program = desktop.Start("POSTMAN", {}, school.Programs(), Path::FromUtf8(school.Environment().at("TEMP")));
    desktop.Window("確認")
        .WaitForText("先生メニューを使って起動してください。")
        .Screenshot("gateway-no-operator")
        .Click("OK");
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_EQ(provider.MailboxCount(), 1U);
    EXPECT_FALSE(Exists(school.SpoolPath() / "RECEIVE/TEMP"));
}

TEST_F(Gateway, OnAPcWithoutTheSchoolTheMailProgramsSayWhyAndWriteNothing) {
    const kit::ScratchFolder pc;
    ASSERT_TRUE(MakeFolders(pc / "temp"));
    kit::VirtualDesktop desktop;
    const struct {
        const char* program;
        QStringList arguments;
        const char* caption;
    } programs[] = {{"POSTCFG", {}, "エラー"}, {"POSTMAN", {"90901"}, "確認"}};
    for (const auto& each : programs) {
        auto program = desktop.Start(each.program, each.arguments, pc.Root(), pc / "temp");
        desktop.Window(each.caption)
            .WaitForText(ToQtPath(pc / "NOTESYS.INI") + "がありません。")
            .WaitForText(ToQtPath(pc / "ADMINKIT.INI") + "がありません。")
            .Click("OK");
        EXPECT_EQ(program.WaitForExit(), 255) << each.program;
    }
    // The scheduled exchange, started there by hand, says the same in its output.
    const kit::ScratchFolder elsewhere;
    Process exchange =
        *Process::Start(kit::BuiltProgram("POSTMAN-EXCHANGE"), {},
                        {.environment = {{"KURALIM_HOME", pc.Root().Native()}, {"TEMP", (pc / "temp").Native()}},
                         .output = elsewhere / "told.txt"});
    EXPECT_EQ(exchange.Wait(), 1);
    EXPECT_EQ(std::string(AsChars(ReadFile(elsewhere / "told.txt").ValueOr({}))),
              Format("%sがありません。\n%sがありません。先生のパソコンでは、kuralim-setup teacher が作ります。\n",
                     pc / "NOTESYS.INI", pc / "ADMINKIT.INI")
                  .Utf8());
    EXPECT_THAT(ListFiles(pc.Root()), testing::IsEmpty());
}

// Run by hand or from cron with another umask, the exchange still leaves the spool, its lock and the logs for the
// teachers' POSTMAN to write; a spool file it cannot write is told with its owner, its mode and what to run.
TEST_F(Gateway, TheExchangeLeavesTheSpoolToTheGroupAndTellsWhoHoldsWhatItCannotWrite) {
    school.SetSystem("Internet", "LogFile", "2");
    MailArrives("遠足");
    const Path told = school.Root() / "told.txt";
    const auto run = [&] {
        const mode_t before = ::umask(022);
        Process program = *Process::Start(kit::BuiltProgram("POSTMAN-EXCHANGE"), {},
                                          {.environment = school.Environment(), .output = told});
        ::umask(before);
        return program.Wait();
    };
    ASSERT_EQ(run(), 0) << AsChars(ReadFile(told).ValueOr({}));
    const Path spool = school.SpoolPath();
    std::vector<Path> made = {spool / "POSTMAN.LCK", spool / "POSTMAN.UID", spool / "RECEIVE/TEMP"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(school.Root().Native())) {
        if (entry.path().filename().native().starts_with("MG") && entry.path().extension() == ".LOG") {
            made.push_back(Path::FromUtf8(entry.path().native()));
        }
    }
    ASSERT_EQ(made.size(), 4U) << "the day's log too";
    for (const Path& each : made) {
        struct stat about {};
        ASSERT_EQ(::lstat(each.Native().c_str(), &about), 0) << each;
        EXPECT_EQ(about.st_mode & S_IWGRP, S_IWGRP) << each << " is the group's to write";
    }

    ASSERT_TRUE(RemoveFile(spool / "POSTMAN.LCK") && MakeFolder(spool / "POSTMAN.LCK"));
    ASSERT_EQ(::chmod((spool / "POSTMAN.LCK").Native().c_str(), 0755), 0);
    EXPECT_EQ(run(), 1);
    const std::string text(AsChars(ReadFile(told).ValueOr({})));
    const std::string user = ::getpwuid(::getuid())->pw_name;
    const std::string group = ::getgrgid(::getgid())->gr_name;
    const std::string folder = spool.Native();
    EXPECT_THAT(text, testing::HasSubstr("POSTMAN.LCK は持ち主が " + user + "、グループが " + group +
                                         "、権限が 0755 です。 サーバのパソコンで root として"));
    EXPECT_THAT(text,
                testing::HasSubstr("chown -R kuralim:kuralim '" + folder + "' && chmod -R ug+rwX '" + folder + "'"));
    std::size_t toldTimes = 0;
    for (std::size_t at = text.find("POSTMAN.LCK は持ち主"); at != std::string::npos;
         at = text.find("POSTMAN.LCK は持ち主", at + 1)) {
        ++toldTimes;
    }
    EXPECT_EQ(toldTimes, 1U) << "once in a run, not at each step";
    // A teacher's POSTMAN tells the same in its box.
    kit::VirtualDesktop desktop;
    auto program =
        desktop.Start("POSTMAN", {"90901"}, school.Programs(), Path::FromUtf8(school.Environment().at("TEMP")));
    desktop.Window("確認")
        .WaitForText("権限が 0755 です。")
        .WaitForText(QString::fromStdString("chown -R kuralim:kuralim '" + folder + "'"))
        .Screenshot("postman-cannot-lock")
        .Click("OK");
    program.Signal(SIGTERM);
    program.WaitForExit();
}

TEST_F(Gateway, OnASmallScreenTheWindowsFitWithTheirButtonsInSight) {
    const QSize screen(640, 480);
    kit::VirtualDesktop desktop(screen);
    const Path temp = Path::FromUtf8(school.Environment().at("TEMP"));
    auto program = desktop.Start("POSTMAN", {"90901"}, school.Programs(), temp);
    auto window = desktop.Window("インターネットメール転送");
    EXPECT_THAT(
        kit::OutOfSight(window, {"送信待ち", "受信待ち", "送信記録", "その他", "終了", "送信", "内容の表示", "削除"},
                        screen),
        testing::IsEmpty());
    window.Click("その他");
    auto sheet = desktop.Window("インターネットメール転送－その他");
    EXPECT_THAT(kit::OutOfSight(sheet, {"設定", "やめる"}, screen), testing::IsEmpty());
    sheet.Click("やめる").WaitUntilClosed();
    window.Click("終了");
    EXPECT_EQ(program.WaitForExit(), 0);

    auto settings = desktop.Start("POSTCFG", {}, school.Programs(), temp);
    auto main = desktop.Window("インターネットメールの設定");
    EXPECT_THAT(kit::OutOfSight(main, {"クラリム⇔インターネット間でメールを転送する", "設定", "やめる"}, screen),
                testing::IsEmpty());
    main.Click("やめる");
    EXPECT_EQ(settings.WaitForExit(), 0);
}

// A classroom kiosk may have no window manager.
TEST_F(Gateway, OnASmallScreenTheBoxesStandInTheMiddleOfTheWindowAndTheProgressIsDrawnWhileTheServerIsSilent) {
    MailArrives("遠足のお知らせ");
    // Takes the connection and never says a word.
    const Descriptor silent(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent.Number(), reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(silent.Number(), 8), 0);
    ASSERT_EQ(::getsockname(silent.Number(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    const Path temp = Path::FromUtf8(school.Environment().at("TEMP"));
    for (const kit::KioskScreen& screen : kit::SmallKioskScreens()) {
        if (screen.size != QSize(640, 480)) {
            continue;
        }
        SCOPED_TRACE(screen.name.toStdString());
        provider.Configure(school.System());
        kit::VirtualDesktop desktop(screen.size, screen.manager);
        auto program = desktop.Start("POSTMAN", {"90901"}, school.Programs(), temp);
        auto window = desktop.Window("インターネットメール転送");
        window.Click("受信待ち").WaitForText("遠足のお知らせ").Click("受信");
        auto confirm = desktop.Window("確認");
        confirm.WaitForText("受信します。よろしいですか？");
        EXPECT_TRUE(kit::StandsInTheMiddle(confirm, window)) << "question";
        desktop.Screenshot("gateway-receive-question-" + screen.name);
        confirm.Click("いいえ").WaitUntilClosed();
        window.Click("終了");
        EXPECT_EQ(program.WaitForExit(), 0);

        school.SetSystem("Internet", "POP3PORT", Sjis::Number(ntohs(address.sin_port)));
        // Half an hour's wait for the server, so that only breaking off can end it soon, however slow the machine.
        school.SetSystem("Internet", "ServerCheckTime", "30");
        auto waiting = desktop.Start("POSTMAN", {"90901"}, school.Programs(), temp);
        window.Click("受信待ち");
        auto progress = desktop.Window("処理中");
        progress.WaitForText("接続中です。");
        EXPECT_TRUE(kit::StandsInTheMiddle(progress, window)) << "progress";
        // Its border is drawn in the accent colour, over the window, which has the focus.
        const auto drawn = [&] {
            const QPoint corner = progress.ScreenArea().topLeft() - window.ScreenArea().topLeft();
            return window.Grab().pixel(corner + QPoint(1, 1)) == qRgb(0x1B, 0x80, 0x7A);
        };
        // The server stays silent for as long as POSTMAN waits; the window must be drawn meanwhile.
        EXPECT_TRUE(kit::WaitUntil(drawn, std::chrono::seconds(50))) << "not drawn";
        desktop.Screenshot("gateway-silent-progress-" + screen.name);
        // Told to end, it breaks off the connection and does not wait for the server's time-out.
        ExpectToEndWhenTold(waiting);
    }
}

// At 640 x 480 the account button lies below the settings' scrolled fold.
TEST_F(Gateway, OnASmallScreenTheSettingsDialogsStandInTheMiddleOfTheirParents) {
    const Path temp = Path::FromUtf8(school.Environment().at("TEMP"));
    for (const kit::KioskScreen& screen : kit::SmallKioskScreens()) {
        if (screen.size != QSize(800, 600)) {
            continue;
        }
        SCOPED_TRACE(screen.name.toStdString());
        kit::VirtualDesktop desktop(screen.size, screen.manager);
        auto program = desktop.Start("POSTCFG", {}, school.Programs(), temp);
        auto window = desktop.Window("インターネットメールの設定");
        EXPECT_TRUE(kit::StandsInTheMiddle(window, screen.size)) << "settings";
        window.Click("クラリム⇔*").Click("メールアカウント情報の設定");
        auto account = desktop.Window("メールアカウント情報の設定");
        EXPECT_TRUE(kit::StandsInTheMiddle(account, window)) << "account";
        account.Click("確認");
        auto check = desktop.Window("動作チェック");
        check.WaitForText("正常に動作しました。");
        EXPECT_TRUE(kit::StandsInTheMiddle(check, account)) << "check";
        desktop.Screenshot("postcfg-check-" + screen.name);
        check.Click("確認").WaitUntilClosed();
        account.Click("やめる").WaitUntilClosed();
        window.Click("やめる");
        EXPECT_EQ(program.WaitForExit(), 0);
    }
}

TEST_F(Gateway, TwoSchoolsExchangeANoteByteForByteOnTheirSchedules) {
    Bytes picture(3'000'000);
    std::generate(picture.begin(), picture.end(), [value = 0U]() mutable { return (value = value * 69069 + 1) >> 24; });
    const Bytes note = kit::NoteBuilder("表").Text("表です\n").Picture(picture).Encode();
    const SpoolSet queued(school.SpoolPath() / "SEND", 1);
    school.Put(queued.Note(), note);
    const TaggedRecord record{{"INET", "1"}, {"ENV", "1"},   {"FRMB", "90901"},
                              {"TCHR", "1"}, {"MAIL", "表"}, {"TOXI", "90902 <sakura@school.example>"}};
    ASSERT_TRUE(queued.Complete(*record.Build()));
    EXPECT_EQ(Exchange(school), std::pair(EXIT_SUCCESS, std::string()));
    ASSERT_THAT(provider.Accepted(), testing::SizeIs(1));
    provider.Deliver(ReadText(provider.Accepted()[0])->Raw());

    const kit::School other;
    provider.Configure(other.System());
    EXPECT_EQ(Exchange(other), std::pair(EXIT_SUCCESS, std::string()));
    const std::vector<SpoolSet> received = SpoolSet::List(other.SpoolPath() / "RECEIVE");
    ASSERT_THAT(received, testing::SizeIs(1));
    EXPECT_TRUE(*ReadFile(received[0].Note()) == note);
}

TEST_F(Gateway, AnExchangeBringsInRawUtf8AnUntypedTextAndAnotherSchoolsRecordWithAZeroWhole) {
    provider.Deliver(kit::RunMailTool({"compose", "smtputf8", "midori@school.example", "90901 運動会のお知らせ",
                                       "あしたは運動会です。\n", picture.Native()}));
    provider.Deliver(
        "From: Tanaka <tanaka@example.org>\r\nTo: midori@school.example\r\nSubject: 90901 old program\r\n"
        "Content-Type: text; charset=us-ascii\r\n\r\nHello from an old program\r\n");
    const TaggedRecord sent{{"INET", "1"},
                            {"ENV", "1"},
                            {"FRMB", "90905"},
                            {"FRMN", "山田　先生"},
                            {"TCHR", "1"},
                            {"MAIL", "題名"},
                            {"TITL", "題\0名"},
                            {"SCLN", "やまの小学校"},
                            {"SCLT", "0300000002"},
                            {"TOXI", "90901 <midori@school.example>"},
                            {"DATE", "20260405090700"}};
    const auto part = [](const std::string& name, std::string_view content) {
        return "--b\r\nContent-Type: application/octet-stream; name=\"" + name +
               "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + EncodeBase64(content) + "\r\n";
    };
    const Bytes note = kit::NoteBuilder("題名").Text("やまの小からです\n").Encode();
    provider.Deliver(
        "From: yamanoko@far.example\r\nTo: midori@school.example\r\nMessage-Id: <set1@far.example>\r\n"
        "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n" +
        part("B0000001.HDR", sent.Build()->Raw()) + part("B0000001.NTD", AsChars(note)) + "--b--\r\n");

    EXPECT_EQ(Exchange(school), std::pair(EXIT_SUCCESS, std::string()));
    EXPECT_EQ(provider.MailboxCount(), 0U);
    EXPECT_THAT(ListFiles(school.SpoolPath() / "RECEIVE/TEMP"), testing::IsEmpty()) << "nothing waits for a teacher";
    school.StartServer();
    const std::vector<TaggedRecord> mailbox = MailboxAfterImport(kit::kTeacher);
    ASSERT_THAT(mailbox, testing::SizeIs(3));
    const auto mailAbout = [&](const Sjis& words) {
        const auto found = std::find_if(mailbox.begin(), mailbox.end(),
                                        [&](const TaggedRecord& mail) { return mail.Get("MAIL").Contains(words); });
        EXPECT_NE(found, mailbox.end()) << words;
        return found == mailbox.end() ? TaggedRecord() : *found;
    };
    kit::ProtocolClient teacher = school.Login(kit::kTeacher);
    const TaggedRecord raw = mailAbout("運動会のお知らせ");
    EXPECT_EQ(raw.Get("FRMX"), "鈴木 一郎 <suzuki@example.org>");
    EXPECT_TRUE(teacher.AskData("130 MAIL-RECIVE " + raw.Get("FILE")).Contains("あしたは運動会です。"));

    const TaggedRecord untyped = mailAbout("old program");
    EXPECT_TRUE(teacher.AskData("130 MAIL-RECIVE " + untyped.Get("FILE")).Contains("Hello from an old program"));

    const TaggedRecord other = mailAbout("題名");
    for (const Tag tag : {"FRMB", "FRMN", "SCLN", "SCLT", "DATE"}) {
        EXPECT_EQ(other.Get(tag), sent.Get(tag)) << tag.Name();
    }
    EXPECT_EQ(other.Get("TITL"), "題名");
    EXPECT_TRUE(teacher.AskData("130 MAIL-RECIVE " + other.Get("FILE")).Contains("やまの小からです"));
}

TEST_F(Gateway, AnExchangeReadsMailAsMailersSendIt) {
    school.SetSystem("Postman", "EtcExtList", "PNG");
    // Split by bytes, inside 件.
    const std::string subject = "90901 分割された件名";
    const std::size_t cut = subject.find("件") + 1;
    provider.Deliver("From: a@example.org\r\nTo: midori@school.example\r\nSubject: =?UTF-8?B?" +
                     EncodeBase64(subject.substr(0, cut)) + "?=\r\n =?UTF-8?B?" + EncodeBase64(subject.substr(cut)) +
                     "?=\r\n\r\nsplit\r\n");
    provider.Deliver(
        "From: b@example.org\r\nTo: midori@school.example\r\nSubject: 90901 parameters\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary*=us-ascii''BOUNDARY\r\n\r\n--BOUNDARY\r\n"
        "Content-Type: text/plain\r\n\r\nfirst part\r\n--BOUNDARY\r\nContent-Type: text/plain\r\n\r\nsecond part\r\n"
        "--BOUNDARY--\r\n");
    const std::string png(AsChars(*ReadFile(picture)));
    provider.Deliver(
        "From: c@example.org\r\nTo: midori@school.example\r\nSubject: 90901 picture\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nsee the picture\r\n--b\r\n"
        "Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment;\r\n"
        " filename*=UTF-8''%E9%81%A0%E8%B6%B3%E3%81%AE%E5%86%99%E7%9C%9F.png\r\n\r\n" +
        EncodeBase64(png) + "\r\n--b--\r\n");

    EXPECT_EQ(Exchange(school), std::pair(EXIT_SUCCESS, std::string()));
    school.StartServer();
    const std::vector<TaggedRecord> mailbox = MailboxAfterImport(kit::kTeacher);
    ASSERT_THAT(mailbox, testing::SizeIs(3));
    kit::ProtocolClient teacher = school.Login(kit::kTeacher);
    const auto noteAbout = [&](const Sjis& words) {
        const auto found = std::find_if(mailbox.begin(), mailbox.end(),
                                        [&](const TaggedRecord& mail) { return mail.Get("MAIL").Contains(words); });
        EXPECT_NE(found, mailbox.end()) << words;
        return found == mailbox.end() ? Sjis() : teacher.AskData("130 MAIL-RECIVE " + found->Get("FILE"));
    };
    EXPECT_TRUE(noteAbout("分割された件名").Contains("split"));
    const Sjis parts = noteAbout("parameters");
    EXPECT_TRUE(parts.Contains("first part") && parts.Contains("second part"));
    EXPECT_TRUE(noteAbout("picture").Contains(Sjis::FromBytes(png.substr(0, 16))));
}

TEST_F(Gateway, MailInEucJpAndJisX0212ComesInReadableAndAnAnswerToANameWithACommaIsOneAddress) {
    const std::string euc = "\xB1\xF3\xC2\xAD\xA4\xCE\xA4\xAA\xC3\xCE\xA4\xE9\xA4\xBB";
    provider.Deliver("From: a@example.org\r\nTo: midori@school.example\r\nSubject: 90901 " + euc +
                     "\r\nContent-Type: text/plain; charset=x-unknown\r\n\r\n"
                     "\xA4\xAD\xA4\xE7\xA4\xA6\xA4\xCF\xA4\xA2\xA4\xE1\xA4\xC7\xA4\xB9\xA1\xA3\r\n");
    provider.Deliver(
        "From: b@example.org\r\nTo: midori@school.example\r\nSubject: =?ISO-2022-JP-2?B?"
        "OTA5MDEgGyQoRDAhGyRCJE4kKiQ3JGkkOxsoQg==?=\r\nContent-Type: text/plain; charset=ISO-2022-JP-2\r\n\r\n"
        "\x1B$(D0!\x1B$B$H\x1B$(D0\"\x1B$B$N$*$7$i$;\x1B(B\r\n");
    provider.Deliver(
        "From: \"Grade 3, Class 1\" <class31@example.org>\r\nTo: midori@school.example\r\n"
        "Subject: 90901 class news\r\nMessage-ID: <news@example.org>\r\n\r\nHello\r\n");
    EXPECT_EQ(Exchange(school), std::pair(EXIT_SUCCESS, std::string()));
    school.StartServer();
    const std::vector<TaggedRecord> mailbox = MailboxAfterImport(kit::kTeacher);
    ASSERT_THAT(mailbox, testing::SizeIs(3));
    kit::ProtocolClient teacher = school.Login(kit::kTeacher);
    std::map<std::string, TaggedRecord> bySubject;
    for (const TaggedRecord& mail : mailbox) {
        bySubject[mail.Get("MAIL").Utf8()] = mail;
    }
    const auto noteOf = [&](const std::string& subject) {
        return teacher.AskData("130 MAIL-RECIVE " + bySubject[subject].Get("FILE"));
    };
    EXPECT_TRUE(noteOf("90901 遠足のお知らせ").Contains("きょうはあめです。"));
    const Sjis jisX0212 = noteOf("90901 〓のおしらせ");
    EXPECT_TRUE(jisX0212.Contains("〓と〓のおしらせ"));
    EXPECT_FALSE(jisX0212.Contains("$(D"));
    const Sjis from = bySubject["90901 class news"].Get("FRMX");
    EXPECT_EQ(from, "\"Grade 3, Class 1\" <class31@example.org>");

    // The teacher answers it.
    const SpoolSet answer(school.SpoolPath() / "SEND", 1);
    school.Put(answer.Note(), kit::NoteBuilder("Re: class news").Text("Thank you\n").Encode());
    const TaggedRecord record{{"INET", "1"},
                              {"ENV", "2"},
                              {"FRMB", "90901"},
                              {"TCHR", "1"},
                              {"TOXI", from},
                              {"MAIL", "Re: class news"},
                              {"IRPY", "news@example.org"}};
    ASSERT_TRUE(answer.Complete(*record.Build()));
    EXPECT_EQ(Exchange(school), std::pair(EXIT_SUCCESS, std::string()));
    ASSERT_THAT(provider.Accepted(), testing::SizeIs(1));
    EXPECT_THAT(kit::RunMailTool({"describe", provider.Accepted()[0].Native()}),
                testing::AllOf(testing::HasSubstr("To: \"Grade 3, Class 1\" <class31@example.org>\n"),
                               testing::HasSubstr("Recipients: 1\n"), testing::Not(testing::HasSubstr("DEFECT"))));
}

TEST_F(Gateway, AnExchangeStoresAMailTheServerKeepsOnceAndReadsLinesEndedByLfAlone) {
    using gateway::ScriptedPeer;
    const auto mail = [](int number, const std::string& end) {
        const Sjis lineEnd = Sjis::FromBytes(end);
        return Format(
                   "+OK%sFrom: a@example.org%sTo: midori@school.example%sSubject: 90901 mail %d%s"
                   "Message-ID: <%d@example.org>%s%shello%s.",
                   lineEnd, lineEnd, lineEnd, number, lineEnd, number, lineEnd, lineEnd, lineEnd)
            .Raw();
    };
    for (int run = 0; run < 3; ++run) {
        // New mails are deleted together once they are on the disk; those known again one by one.
        const std::vector<std::string> fresh = {mail(1, "\r\n"), mail(2, "\r\n"), "-ERR no", "-ERR no"};
        const std::vector<std::string> known = {mail(1, "\r\n"), "-ERR no", mail(2, "\r\n"), "-ERR no"};
        std::vector<std::string> replies = {"+OK", "+OK", "+OK", "+OK 2 200", "-ERR", "+OK\r\n1 100\r\n2 100\r\n."};
        replies.insert(replies.end(), run == 0 ? fresh.begin() : known.begin(), run == 0 ? fresh.end() : known.end());
        replies.push_back("+OK");
        const ScriptedPeer keeper(replies, ScriptedPeer::End::HangsUp);
        school.SetSystem("Internet", "POP3PORT", Sjis::Number(keeper.Port()));
        EXPECT_EQ(Exchange(school), std::pair(EXIT_SUCCESS, std::string())) << run;
    }
    EXPECT_THAT(SpoolSet::List(school.SpoolPath() / "RECEIVE"), testing::SizeIs(2));

    const ScriptedPeer lfOnly({"+OK", "+OK", "+OK", "+OK 1 100", "-ERR", "+OK\n1 100\n.", mail(3, "\n"), "+OK", "+OK"},
                              ScriptedPeer::End::Stalls, "\n");
    school.SetSystem("Internet", "POP3PORT", Sjis::Number(lfOnly.Port()));
    EXPECT_EQ(Exchange(school), std::pair(EXIT_SUCCESS, std::string()));
    EXPECT_THAT(SpoolSet::List(school.SpoolPath() / "RECEIVE"), testing::SizeIs(3));
}

TEST_F(Gateway, AMailRefusedAfterItsTextIsToldAsTheMailsOwnInTheBox) {
    school.SetSystem("Postman", "SndSelectB", "1");
    int number = 0;
    for (const Sjis& recipient : {Sjis("huge@example.org"), Sjis("later@example.org")}) {
        const SpoolSet queued(school.SpoolPath() / "SEND", ++number);
        school.Put(queued.Note(), kit::NoteBuilder("あさがお").Text("めが出ました\n").Encode());
        const TaggedRecord record{{"INET", "1"},         {"ENV", "2"},         {"FRMB", "30101"},
                                  {"FRMN", "鈴木 七海"}, {"MAIL", "あさがお"}, {"DATE", "20260405090700"},
                                  {"TOXI", recipient}};
        ASSERT_TRUE(queued.Complete(*record.Build()));
    }
    kit::VirtualDesktop desktop;
    auto program =
        desktop.Start("POSTMAN", {"90901"}, school.Programs(), Path::FromUtf8(school.Environment().at("TEMP")));
    // The sending rules send at once.
    desktop.Window("確認")
        .WaitForText("huge@example.org宛てのメールは、大きすぎるためサーバに断られました。\n送り直しません。")
        .WaitForText("(552 Message size exceeds fixed maximum message size)")
        .Screenshot("gateway-refused-for-size")
        .Click("OK");
    desktop.Window("確認")
        .WaitForText("later@example.org宛てのメールは、サーバに後回しにされました。\n次の転送でもう一度送ります。")
        .Screenshot("gateway-put-off")
        .Click("OK");
    auto window = desktop.Window("インターネットメール転送");
    window.WaitForText("later@example.org").Click("送信記録").WaitForText("自動削除[内容エラー]");
    window.Click("終了");
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_THAT(provider.Accepted(), testing::IsEmpty());
    EXPECT_TRUE(Exists(SpoolSet(school.SpoolPath() / "SEND", 2).Marker()));
}

TEST_F(Gateway, AScheduledExchangeLosesNoMailToA451OrADroppedLine) {
    using gateway::ScriptedPeer;
    school.SetSystem("Postman", "SndSelectB", "1");
    const SpoolSet queued(school.SpoolPath() / "SEND", 1);
    school.Put(queued.Note(), kit::NoteBuilder("あさがお").Text("めが出ました\n").Encode());
    const TaggedRecord record{{"INET", "1"},
                              {"ENV", "2"},
                              {"FRMB", "30101"},
                              {"FRMN", "鈴木 七海"},
                              {"MAIL", "あさがお"},
                              {"DATE", "20260405090700"},
                              {"TOXI", "a@example.org"}};
    ASSERT_TRUE(queued.Complete(*record.Build()));
    MailArrives("遠足のお知らせ");

    {
        const ScriptedPeer refuser({"220", "250", "250", "451 try later"}, ScriptedPeer::End::HangsUp);
        school.SetSystem("Internet", "SMTPPORT", Sjis::Number(refuser.Port()));
        EXPECT_EQ(Exchange(school), std::pair(EXIT_FAILURE, std::string("a@example.orgが認識できませんでした。\n")));
    }
    EXPECT_TRUE(Exists(queued.Marker()));
    EXPECT_THAT(ListFiles(school.SpoolPath() / "RECEIVE/TEMP"), testing::SizeIs(1));
    EXPECT_EQ(provider.MailboxCount(), 0U);

    provider.Configure(school.System());
    {
        const ScriptedPeer dropper(
            {"+OK", "+OK", "+OK", "+OK 1 90", "-ERR", "+OK\r\n1 90\r\n.", "+OK\r\nSubject: half"},
            ScriptedPeer::End::HangsUp);
        school.SetSystem("Internet", "POP3PORT", Sjis::Number(dropper.Port()));
        EXPECT_EQ(Exchange(school), std::pair(EXIT_FAILURE, std::string("ＰＯＰ３サーバに接続されていません。\n")));
    }
    EXPECT_FALSE(Exists(queued.Marker()));
    ASSERT_THAT(provider.Accepted(), testing::SizeIs(1));
    EXPECT_THAT(kit::RunMailTool({"describe", provider.Accepted()[0].Native()}), testing::HasSubstr("めが出ました"));
    EXPECT_THAT(ListFiles(school.SpoolPath() / "RECEIVE/TEMP"), testing::SizeIs(1));
}

TEST_F(Gateway, AServerThatReusesOrRepeatsItsIdsLosesNoMailToTheExchanges) {
    int delivered = 0;
    // One that refuses DELE keeps every mail, but for the oldest that a mail program elsewhere takes between the runs.
    for (const std::string ids : {"number", "same", "number+kept", "fresh+kept"}) {
        const bool keeps = ids.ends_with("kept");
        kit::CarelessPop3 server(ids);
        school.SetSystem("Internet", "POP3PORT", Sjis::Number(server.Port()));
        for (const int arriving : {2, 3, 1}) {
            if (keeps && server.MailboxCount() > 0) {
                server.Withdraw(1);
            }
            for (int i = 0; i < arriving; ++i, ++delivered) {
                server.Deliver(Format("From: a@example.org\r\nSubject: 90901 mail %d\r\nMessage-ID: <%d@example.org>"
                                      "\r\n\r\nhello\r\n",
                                      delivered, delivered)
                                   .Raw());
            }
            EXPECT_EQ(Exchange(school), std::pair(EXIT_SUCCESS, std::string())) << ids;
        }
        EXPECT_EQ(server.MailboxCount(), keeps ? 4U : 0U) << ids;
    }
    school.StartServer();
    std::map<std::string, int> received;
    for (const TaggedRecord& mail : MailboxAfterImport(kit::kTeacher)) {
        ++received[mail.Get("MAIL").Raw()];
    }
    EXPECT_EQ(received.size(), std::size_t(delivered));
    for (const auto& [subject, times] : received) {
        EXPECT_EQ(times, 1) << subject;
    }
}

TEST_F(Gateway, AMailWithoutMessageIdFromAServerThatRefusesDeleBecomesOneSet) {
    std::size_t sets = 0;
    for (const std::string ids : {"kept", "fresh+kept", "none+kept"}) {
        kit::CarelessPop3 server(ids);
        school.SetSystem("Internet", "POP3PORT", Sjis::Number(server.Port()));
        server.Deliver("From: a@example.org\r\nSubject: 90901 no id " + ids + "\r\n\r\nhello\r\n");
        for (int exchange = 0; exchange < 3; ++exchange) {
            EXPECT_EQ(Exchange(school), std::pair(EXIT_SUCCESS, std::string())) << ids;
        }
        EXPECT_EQ(server.MailboxCount(), 1U) << ids;
        EXPECT_THAT(ListFiles(school.SpoolPath() / "RECEIVE", "*.Q"), testing::SizeIs(++sets)) << ids;
    }
}

TEST_F(Gateway, AMailTooLargeToFetchIsToldToTheTeacherAndAlwaysLogged) {
    using gateway::ScriptedPeer;
    const auto server = [] {
        return std::make_unique<ScriptedPeer>(
            std::vector<std::string>{"+OK", "+OK", "+OK", "+OK 1 70000000", "-ERR", "+OK\r\n1 70000000\r\n.",
                                     "+OK\r\nFrom: Tanaka <tanaka@example.org>\r\nSubject: =?utf-8?B?"
                                     "6YGL5YuV5Lya44Gu5YuV55S7?=\r\n\r\n.",
                                     "+OK"},
            ScriptedPeer::End::HangsUp);
    };
    kit::VirtualDesktop desktop;
    std::unique_ptr<ScriptedPeer> peer = server();
    school.SetSystem("Internet", "POP3PORT", Sjis::Number(peer->Port()));
    auto program =
        desktop.Start("POSTMAN", {"90901"}, school.Programs(), Path::FromUtf8(school.Environment().at("TEMP")));
    desktop.Window("インターネットメール転送").WaitForText("◆送信待ちのメールはありません。").Click("受信待ち");
    desktop.Window("確認").WaitForText("６４ＭＢを超えるメールが1通あり").Screenshot("gateway-too-large").Click("OK");
    desktop.Window("インターネットメール転送").WaitForText("◆受信待ちのメールはありません。").Click("終了");
    EXPECT_EQ(program.WaitForExit(), 0);

    peer = server();
    school.SetSystem("Internet", "POP3PORT", Sjis::Number(peer->Port()));
    EXPECT_EQ(
        Exchange(school),
        std::pair(EXIT_FAILURE, std::string("６４ＭＢを超えるメールが1通あり、受信できませんでした。 プロバイダのサー"
                                            "バに残っています。 『運動会の動画』 tanaka@example.org\n")));
    Sjis log;
    for (const FileInfo& file : ListFiles(school.LogDir(), "MG*.LOG")) {
        log += ReadText(file.path).ValueOr({});
    }
    EXPECT_TRUE(log.Contains("POP3:1受信ｻｲｽﾞ超過")) << "also where LogFile is 0";
}

// A provider's host that drops the first packet of the connection would hold it for all of POSTMAN's wait.
TEST_F(Gateway, ToldToEndWhileItsProvidersHostDoesNotAnswerTheConnectionItEndsAtOnce) {
    const kit::UnansweringHost silent;
    school.SetSystem("Internet", "POP3PORT", Sjis::Number(silent.Port()));
    // Half an hour's wait for the server, so that only breaking off can end it soon, however slow the machine.
    school.SetSystem("Internet", "ServerCheckTime", "30");
    kit::VirtualDesktop desktop;
    auto program =
        desktop.Start("POSTMAN", {"90901"}, school.Programs(), Path::FromUtf8(school.Environment().at("TEMP")));
    desktop.Window("インターネットメール転送").Click("受信待ち");
    desktop.Window("処理中").WaitForText("接続中です。");
    EXPECT_TRUE(kit::WaitUntil([&] { return silent.IsBeingConnectedTo(); })) << "not connecting";
    ExpectToEndWhenTold(program);
}

TEST_F(Gateway, AProviderSilentAfterQuitHoldsTheExchangeForOneWaitAlone) {
    school.SetSystem("Postman", "SndSelectB", "1");
    constexpr int kQueued = 30;
    for (int i = 0; i < kQueued; ++i) {
        const SpoolSet set(school.SpoolPath() / "SEND", 100 + i);
        school.Put(set.Note(), kit::NoteBuilder("おしらせ").Text("おしらせ\n").Encode());
        const TaggedRecord record{{"INET", "1"},
                                  {"ENV", "2"},
                                  {"FRMB", "30101"},
                                  {"FRMN", "鈴木 七海"},
                                  {"MAIL", "おしらせ"},
                                  {"DATE", "20260405090700"},
                                  {"TOXI", Format("mute%d@example.org", i)}};
        ASSERT_TRUE(set.Complete(*record.Build()));
    }
    // The provider took one mail, so that is one connection; the rest wait for the next exchange.
    EXPECT_EQ(Exchange(school), std::pair(EXIT_FAILURE, std::string("ＳＭＴＰサーバに接続されていません。\n")));
    EXPECT_THAT(provider.Accepted(), testing::SizeIs(1));
    EXPECT_THAT(SpoolSet::List(school.SpoolPath() / "SEND"), testing::SizeIs(kQueued - 1));
}

/// Exchanges killed at random moments while mail comes in and goes out, then clean ones: every mail arrives once, and
/// goes out once unless the kill fell between its final "." and the provider's answer.
TEST_F(Gateway, KilledExchangesLoseAndDoubleNoMail) {
    constexpr int kMails = 30;
    constexpr int kKills = 20;
    constexpr int kMostRuns = 80;
    school.SetSystem("Postman", "SndSelectB", "1");
    school.SetSystem("Internet", "LogFile", "1");
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    SCOPED_TRACE(Format("seed %d", seed).Utf8());

    int queued = 0;
    int delivered = 0;
    const auto addMail = [&](int count) {
        for (int i = 0; i < count && queued < kMails; ++i, ++queued) {
            const SpoolSet set(school.SpoolPath() / "SEND", 100 + queued);
            school.Put(set.Note(), kit::NoteBuilder("おしらせ").Text(Format("おしらせ %d\n", queued)).Encode());
            const TaggedRecord record{{"INET", "1"},
                                      {"ENV", "2"},
                                      {"FRMB", "30101"},
                                      {"FRMN", "鈴木 七海"},
                                      {"MAIL", "おしらせ"},
                                      {"DATE", "20260405090700"},
                                      // The provider answers QUIT slowly, so that kills land there too.
                                      {"TOXI", Format("slow%d@example.org", queued)}};
            ASSERT_TRUE(set.Complete(*record.Build()));
        }
        for (int i = 0; i < count && delivered < kMails; ++i, ++delivered) {
            provider.Deliver(Format("From: a@example.org\r\nTo: midori@school.example\r\nSubject: 90901 in %d\r\n"
                                    "Message-ID: <in%d@example.org>\r\n\r\nhello\r\n",
                                    delivered, delivered)
                                 .Raw());
        }
    };
    const auto logText = [&] {
        Sjis text;
        for (const FileInfo& file : ListFiles(school.LogDir(), "MG*.LOG")) {
            text += ReadText(file.path).ValueOr({});
        }
        return text;
    };

    int kills = 0;
    int killsAfterDot = 0;
    // A moment within the time that the last whole run took.
    int longest = 500;
    for (int run = 0; kills < kKills && run < kMostRuns; ++run) {
        addMail(2);
        const std::size_t logged = logText().size();
        const auto started = std::chrono::steady_clock::now();
        Process program = *Process::Start(kit::BuiltProgram("POSTMAN-EXCHANGE"), {},
                                          {.environment = school.Environment(), .output = school.Root() / "told.txt"});
        const std::chrono::milliseconds moment(std::uniform_int_distribution<int>(0, longest)(random));
        if (program.WaitFor(moment)) {
            longest = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                    .count());
            continue;
        }
        program.Kill();
        program.Wait();
        ++kills;
        // Killed after the final "." and before the mail was filed as sent, the gateway cannot know whether the
        // provider took it. Once it says QUIT, it knows.
        const std::string tail = logText().Raw().substr(logged);
        const std::size_t dot = tail.rfind("SMTP:>>> .");
        killsAfterDot += dot != std::string::npos && tail.find(Sjis("送信").Raw(), dot) == std::string::npos &&
                         tail.find("SMTP:>>> QUIT", dot) == std::string::npos;
    }
    ASSERT_EQ(kills, kKills);
    addMail(kMails);
    for (int run = 0; run < 3; ++run) {
        Exchange(school);
    }

    EXPECT_THAT(SpoolSet::List(school.SpoolPath() / "SEND"), testing::IsEmpty());
    EXPECT_THAT(ListFiles(school.SpoolPath() / "RECEIVE/TEMP"), testing::IsEmpty());
    EXPECT_EQ(provider.MailboxCount(), 0U);
    for (const FileInfo& header : ListFiles(school.SpoolPath() / "RECEIVE", "*.HDR")) {
        EXPECT_TRUE(Exists(header.path.WithExtension(".Q"))) << "a claim is left over: " << header.path.Utf8();
    }
    std::map<std::string, int> sent;
    for (const Path& mail : provider.Accepted()) {
        const Sjis text = ReadText(mail).ValueOr({});
        ++sent[text.Mid(text.Find("To: ")).Before("\r\n").Raw()];
    }
    int doubled = 0;
    for (const auto& [to, times] : sent) {
        doubled += times - 1;
    }
    EXPECT_EQ(sent.size(), std::size_t{kMails});
    EXPECT_LE(doubled, killsAfterDot);

    school.StartServer();
    std::map<std::string, int> received;
    int arrived = 0;
    for (const TaggedRecord& mail : MailboxAfterImport(kit::kTeacher)) {
        ++received[mail.Get("MAIL").Raw()];
        ++arrived;
    }
    EXPECT_EQ(received.size(), std::size_t{kMails});
    EXPECT_EQ(arrived, kMails);
    std::cout << "kills " << kills << " (" << killsAfterDot << " after a final dot); sent "
              << provider.Accepted().size() << " copies of " << sent.size() << " mails; received " << arrived
              << " copies of " << received.size() << " mails\n";
}

}  // namespace
}  // namespace kuralim
