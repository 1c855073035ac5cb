#include <gmock/gmock.h>
#include <unistd.h>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <functional>
#include <stdexcept>
#include <thread>

#include "gateway/core/spool/fetching.h"
#include "gateway/core/spool/inbox.h"
#include "gateway/post_office.h"
#include "gateway/scripted_peer.h"
#include "gateway/ui/account/account_dialog.h"
#include "gateway/ui/account/settings_dialog.h"
#include "gateway/ui/window/background.h"
#include "gateway/ui/window/transfer_dialog.h"
#include "kit/failing_memory.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/widgets.h"
#include "kit/run_of_its_own.h"
#include "kit/waiting.h"

namespace kuralim::gateway {
namespace {

using kit::Click;
using kit::Enter;

class GatewayWindows : public testing::Test, public PostOffice {
protected:
    static void OpenTab(QWidget& sheet, int index) { sheet.findChild<QTabWidget*>()->setCurrentIndex(index); }
    Sjis Setting(const Sjis& section, const Sjis& key) const { return school.System().Get(section, key, "none"); }

    kit::DialogDriver dialogs;
};

TEST_F(GatewayWindows, EachRowActsOnItsOwnMailAfterSortingAndADeclinedDeletion) {
    const QString list = "メールの一覧";
    const SpoolSet c = Queue("a@x", {{"MAIL", "c"}});
    const SpoolSet a = Queue("a@x", {{"MAIL", "Re: a"}});
    const SpoolSet b = Queue("a@x", {{"MAIL", "B"}});
    CMailTransferDlg window(settings, "90901");
    // The transfers run on the side, and the window takes no command until the last has ended.
    const auto shows = [&](int column, const QStringList& rows) {
        return kit::ProcessEventsUntil(
            [&] { return kit::Control(window, "終了").isEnabled() && kit::ItemTexts(window, list, column) == rows; });
    };
    window.OnInitDialog();
    ASSERT_TRUE(shows(1, {"c", "Re: a", "B"}));
    emit kit::Control<QTreeWidget>(window, list).header()->sectionClicked(1);
    EXPECT_EQ(kit::ItemTexts(window, list, 1), (QStringList{"Re: a", "B", "c"}));

    kit::Control<QTreeWidget>(window, list).selectAll();
    dialogs.Answer("確認", "「Re: a」", "はい").Answer("確認", "「B」", "いいえ");
    Click(window, "削除");
    EXPECT_FALSE(kit::Control(window, "終了").isEnabled());
    EXPECT_TRUE(shows(1, {"c", "B"}));
    EXPECT_FALSE(Exists(a.Marker()));
    Click(window, "送信記録");
    EXPECT_TRUE(shows(4, {"90901削除"}));
    EXPECT_FALSE(kit::Control(window, "削除").isEnabled());
}

TEST_F(GatewayWindows, TheLineOfAnEmptyListFitsItsColumnOnASmallScreen) {
    const QString list = "メールの一覧";
    CMailTransferDlg window(settings, "90901");
    window.OnInitDialog();
    ASSERT_LE(window.width(), 800) << "made for a screen of 800 x 600";
    for (const auto& [view, line] : {std::pair("送信記録", "◆送信済みのメールはありません。"),
                                     std::pair("送信待ち", "◆送信待ちのメールはありません。"),
                                     std::pair("受信待ち", "◆受信待ちのメールはありません。"),
                                     std::pair("受信記録", "◆受信済みメール記録はありません。")}) {
        ASSERT_TRUE(kit::ProcessEventsUntil([&] { return kit::Control(window, "終了").isEnabled(); })) << view;
        if (QString(view) == "受信待ち") {
            // The list is fetched first, from nowhere here.
            dialogs.Answer("確認", "ＰＯＰ３サーバに接続できませんでした", "OK");
        }
        Click(window, view);
        ASSERT_TRUE(kit::ProcessEventsUntil([&] {
            return kit::Control(window, "終了").isEnabled() &&
                   (kit::ItemTexts(window, list, 1).contains(line) || kit::ItemTexts(window, list, 2).contains(line));
        })) << view;
        kit::SaveScreenshot(window, QString("gateway-empty-") + view);
        EXPECT_THAT(kit::CellsThatDoNotFit(window, list), testing::IsEmpty()) << view;
    }
}

TEST_F(GatewayWindows, TheSheetWritesOnlyThePagesThatWereSeen) {
    for (const Sjis& key : Sjis("RcvListA0 RcvListA1 RcvListA2").Words()) {
        school.SetSystem("Postman", key, "old@x");
    }
    CMailTransferDlg window(settings, "90901");
    window.OnInitDialog();
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return kit::Control(window, "その他").isEnabled(); }));
    dialogs.Work("インターネットメール転送－その他", [](QWidget& sheet) {
        Click(sheet,
              "「みんなのアドレス帳」の学校間共有に参加して、学校のアドレス情報を他のクラリム導入校にも知らせる");
        OpenTab(sheet, 1);
        Click(sheet, "先生からのもの");
        kit::Control<QPlainTextEdit>(sheet, "・クラリム導入校からのメールの自動受信のアドレス")
            .setPlainText("\na @x\n\nb@x");
        OpenTab(sheet, 2);
        Click(sheet, "姓");
        Enter(sheet, "受信する添付ファイルのファイル形式（拡張子）", "jpg; gif");
        Click(sheet, "設定");
    });
    dialogs.Answer("確認", "本当に開始していいですね", "はい");
    Click(window, "その他");

    const std::pair<Sjis, Sjis> expected[] = {{"MinnaAddress", "1"},  {"RcvSelectA", "00001100"}, {"RcvListA0", "a@x"},
                                              {"RcvListA1", "b@x"},   {"RcvListA2", "none"},      {"EtcNameMode", "2"},
                                              {"SndSelectA", "none"}, {"EtcExtList", "jpg,gif"}};
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(Setting("Postman", key), value) << key;
    }
}

TEST_F(GatewayWindows, TheCheckAsksForTheAccountNameBeforeTheAddressAndSavesNothingMissing) {
    const Sjis former = Setting("Internet", "POP3");
    CMailAccountDlg account(nullptr, settings.paths);
    account.show();
    Enter(account, "ＰＯＰ３サーバ", "pop.example");
    Enter(account, "ＳＭＴＰサーバ", "smtp.example");
    Enter(account, "メールアドレス", "");
    Enter(account, "アカウント名", "");
    dialogs.Answer("エラー", "アカウント名が入力されていません。", "OK");
    Click(account, "確認");
    EXPECT_EQ(account.focusWidget(), &kit::Control<QLineEdit>(account, "アカウント名"));
    kit::SaveScreenshot(account, "postcfg-check-asks-account-name");
    dialogs.Answer("エラー", "メールアドレスが入力されていません。", "OK");
    Click(account, "設定");
    EXPECT_EQ(Setting("Internet", "POP3"), former);
    EXPECT_TRUE(account.isVisible());
}

TEST_F(GatewayWindows, TheAccountShowsWhichServersNeedTlsAndOnlyUntickingClearsIt) {
    for (const auto& [key, value] : {std::pair<Sjis, Sjis>("POP3", "pop.example"),
                                     {"SMTP", "smtp.example"},
                                     {"USER", "midori"},
                                     {"SMTPPORT", "25"},
                                     {"POP3PORT", "995"},
                                     {"POP3TLS", "1"},
                                     {"SMTPTLS", "1"}}) {
        school.SetSystem("Internet", key, value);
    }
    const QString smtpNeeds = "送信メール（SMTP）は暗号化が必要";
    const QString pop3Needs = "受信メール（POP3）は暗号化が必要";
    {
        // Another port alone does not clear it.
        CMailAccountDlg account(nullptr, settings.paths);
        account.show();
        OpenTab(account, 1);
        EXPECT_TRUE(kit::Control<QCheckBox>(account, smtpNeeds).isChecked());
        EXPECT_TRUE(kit::Control<QCheckBox>(account, pop3Needs).isChecked());
        Enter(account, "送信メール（SMTP）　：", "587");
        Enter(account, "受信メール（POP3）　：", "110");
        Click(account, "設定");
        EXPECT_FALSE(account.isVisible());
    }
    EXPECT_EQ(Setting("Internet", "POP3TLS"), "1");
    CMailAccountDlg account(nullptr, settings.paths);
    account.show();
    OpenTab(account, 1);
    Click(account, pop3Needs);
    Click(account, "設定");
    EXPECT_FALSE(account.isVisible());
    EXPECT_EQ(Setting("Internet", "POP3TLS"), "none");
    EXPECT_EQ(Setting("Internet", "SMTPTLS"), "1");
    {
        // An exchange learns TLS while the form shows the mark off: a 設定 that did not touch it keeps it.
        CMailAccountDlg stale(nullptr, settings.paths);
        stale.show();
        OpenTab(stale, 1);
        EXPECT_FALSE(kit::Control<QCheckBox>(stale, pop3Needs).isChecked());
        school.SetSystem("Internet", "POP3TLS", "1");
        Click(stale, "設定");
        EXPECT_FALSE(stale.isVisible());
    }
    EXPECT_EQ(Setting("Internet", "POP3TLS"), "1");
}

TEST_F(GatewayWindows, TheSettingsProgramValidatesFirstAndWritesWhatIsShown) {
    school.SetSystem("Postman", "Schedule1", "9:00");
    school.SetSystem("Postman", "MinnaAddress", "1");
    const Profile book(school.Put(school.Programs() / "MINNAADR.INI",
                                  "[System]\r\nCount=2\r\n[Member 2]\r\nSchoolTel=" + settings.schoolTel));
    CMailSettingsDlg window(settings.paths);
    window.show();
    dialogs.Work("メールアカウント情報の設定", [](QWidget& account) {
        Click(account, "設定");
        for (const char* field : {"ＰＯＰ３サーバ", "ＳＭＴＰサーバ", "メールアドレス", "アカウント名", "パスワード"}) {
            Enter(account, field, "abc");
        }
        OpenTab(account, 1);
        for (const char* button : {"SMTP認証が必要", "PLAIN", "SMTP認証が必要", "SMTP認証が必要", "設定"}) {
            Click(account, button);
        }
    });
    dialogs.Answer("エラー", "ＰＯＰ３サーバが入力されていません。", "OK");
    Click(window, "クラリム⇔インターネット間でメールを転送する");
    EXPECT_EQ(Setting("Internet", "PASS"), "ODZhYmMgICAA");
    EXPECT_EQ(Setting("Internet", "SMTPAUTH"), "2");
    EXPECT_EQ(Setting("Internet", "Former_Address"), "midori@school.example");
    EXPECT_EQ(book.Get("Member 2", "Email"), "abc");

    Click(window, "送受信操作のときに加え、次のスケジュールでも転送を行う");
    Enter(window, "土曜日の接続時刻", "");
    Click(window, "随時転送を行う");
    Enter(window, "分おきに接続", "0");
    dialogs.Answer("エラー", "0分は設定できません", "OK");
    Click(window, "設定");
    EXPECT_EQ(Setting("Postman", "InternetAccessMode"), "0");
    Enter(window, "分おきに接続", "15");
    Click(window, "設定");
    EXPECT_EQ(Setting("Postman", "InternetAccessMode"), "2");
    EXPECT_EQ(Setting("Postman", "Schedule1"), "");
    EXPECT_FALSE(window.isVisible());
}

TEST_F(GatewayWindows, TheSettingsProgramWritesAScheduleKeyOnlyWhereItsFieldHoldsAValueOrWasChanged) {
    const Sjis keys[] = {"Schedule0", "Schedule1", "Schedule2", "Schedule"};
    for (const Sjis& key : keys) {
        ASSERT_TRUE(school.System().Remove("Postman", key));
    }
    ASSERT_TRUE(school.System().Remove("Internet", "LogFile"));
    ASSERT_TRUE(school.System().Set("Postman", "Schedule", "30"));
    CMailSettingsDlg window(settings.paths);
    window.show();
    Enter(window, "日曜日の接続時刻", "9:30");
    Enter(window, "分おきに接続", "");
    Click(window, "設定");
    ASSERT_FALSE(window.isVisible());
    // Monday to Saturday were left empty; the interval was emptied on purpose.
    const Sjis expected[] = {"none", "none", "9:30", ""};
    for (std::size_t index = 0; index < std::size(keys); ++index) {
        EXPECT_EQ(Setting("Postman", keys[index]), expected[index]) << keys[index];
    }
    EXPECT_EQ(Setting("Internet", "LogFile"), "0");
    EXPECT_EQ(Setting("Postman", "MailCheckMode"), "1");
}

TEST_F(GatewayWindows, TheSettingsProgramShowsTheScheduleAndLogInForceAndSavingThemKeepsThem) {
    const QString byHand = "先生メニューの「インターネットメール転送」で送受信操作を行ったときだけ転送を行う";
    const QString weekly = "送受信操作のときに加え、次のスケジュールでも転送を行う";
    const QString often = "随時転送を行う";
    struct Case {
        const char* access;
        const char* checkMode;
        const char* logFile;
        bool transfers;
        QString timing;
        QString log;
    };
    // The server schedules runs while MailCheckMode reads as 0, missing included, and the gateway keeps no log
    // without LogFile; both read the whole value as a number.
    const Case cases[] = {
        {"1", nullptr, nullptr, true, weekly, "接続記録を残さない"},
        {"2", "0", "2", true, often, "詳しい接続記録を残す"},
        {"2", "1", "1", true, byHand, "接続記録を残す"},
        {"1", "01", "0", true, byHand, "接続記録を残さない"},
        {"01", "0", "1", true, weekly, "接続記録を残す"},
        {nullptr, nullptr, nullptr, false, byHand, "接続記録を残さない"},
    };
    const auto put = [&](const Sjis& section, const Sjis& key, const char* value) {
        ASSERT_TRUE(value ? school.System().Set(section, key, Sjis::FromUtf8(value))
                          : school.System().Remove(section, key));
    };
    const auto inForce = [&] {
        const Profile system = school.System();
        const int access = system.GetInt("Postman", "InternetAccessMode");
        // Whether posts are spooled, which kind of run the server schedules, and the log level.
        return std::tuple(access > 0, system.GetInt("Postman", "MailCheckMode") == 0 ? access : 0,
                          system.GetInt("Internet", "LogFile"));
    };
    for (const Case& row : cases) {
        const auto shown = [](const char* value) { return value ? std::string(value) : "missing"; };
        SCOPED_TRACE(shown(row.access) + " " + shown(row.checkMode) + " " + shown(row.logFile));
        put("Postman", "InternetAccessMode", row.access);
        put("Postman", "MailCheckMode", row.checkMode);
        put("Internet", "LogFile", row.logFile);
        const auto before = inForce();
        CMailSettingsDlg window(settings.paths);
        window.show();
        EXPECT_EQ(kit::Control<QCheckBox>(window, "クラリム⇔インターネット間でメールを転送する").isChecked(),
                  row.transfers);
        EXPECT_TRUE(kit::Control<QRadioButton>(window, row.timing).isChecked());
        EXPECT_EQ(kit::Control<QComboBox>(window, "接続記録").currentText(), row.log);
        Click(window, "設定");
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(inForce(), before);
    }
}

void DoesTheWorkHereWhereNoThreadCanStart() {
    BackgroundWork background;
    std::thread::id worker;
    bool followed = false;
    bool failed = false;
    const auto fail = [&](std::exception_ptr) { failed = true; };
    {
        const kit::NoRoomForThreads noRoom;
        background.Run([&] { worker = std::this_thread::get_id(); }, [&] { followed = true; }, fail);
    }
    EXPECT_EQ(worker, std::this_thread::get_id());
    // The sequel still comes on the window thread's loop, after Run.
    EXPECT_FALSE(followed);
    EXPECT_TRUE(background.IsBusy());
    EXPECT_TRUE(kit::WaitUntil([&] {
        QCoreApplication::processEvents();
        return followed;
    }));
    EXPECT_FALSE(background.IsBusy());
    EXPECT_FALSE(failed);

    // Work done here that throws would go through Qt's loop; what it threw comes to its own sequel instead.
    followed = false;
    std::exception_ptr thrown;
    {
        const kit::NoRoomForThreads noRoom;
        background.Run([] { throw std::runtime_error("stopped"); }, [&] { followed = true; },
                       [&](std::exception_ptr what) { thrown = what; });
    }
    EXPECT_TRUE(kit::WaitUntil([&] {
        QCoreApplication::processEvents();
        return thrown != nullptr;
    }));
    EXPECT_THROW(std::rethrow_exception(thrown), std::runtime_error);
    EXPECT_FALSE(followed);
    EXPECT_FALSE(background.IsBusy());
}

TEST(GatewayBackground, WorkWhoseThreadCannotStartIsDoneHereAndItsSequelFollowsOrWhatItThrew) {
    kit::InARunShortOfAddressSpace(DoesTheWorkHereWhereNoThreadCanStart);
}

TEST(GatewayBackground, WorkWhoseThreadFindsNoRoomForWhatItIsGivenIsDoneHereAndItsSequelFollows) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer allocates in its own way";
    }
    // After the job's own: the thread's stop state, then what the thread is given.
    for (const int after : {1, 2}) {
        SCOPED_TRACE(after);
        BackgroundWork background;
        std::thread::id worker;
        bool followed = false;
        std::function<void()> work = [&] { worker = std::this_thread::get_id(); };
        std::function<void()> then = [&] { followed = true; };
        std::function<void(std::exception_ptr)> failed = [](std::exception_ptr) { ADD_FAILURE() << "failed"; };
        {
            const kit::FailingAllocations failing(after, 1);
            background.Run(std::move(work), std::move(then), std::move(failed));
            EXPECT_TRUE(failing.Struck());
        }
        EXPECT_EQ(worker, std::this_thread::get_id());
        EXPECT_TRUE(kit::WaitUntil([&] {
            QCoreApplication::processEvents();
            return followed;
        }));
        EXPECT_FALSE(background.IsBusy());
    }
}

/// A mail to a school whose note is far larger than the memory left: sending it runs out of memory as it reads it.
void GoesOnWhereTheWorkOfItsWindowRunsOutOfMemory() {
    PostOffice office;
    kit::DialogDriver dialogs;
    const SpoolSet small = office.Queue("a@x", {{"MAIL", "小さい"}, {"ENV", "1"}});
    const SpoolSet large = office.Queue("a@x", {{"MAIL", "大きい"}, {"ENV", "1"}});
    CMailTransferDlg window(office.settings, "90901");
    const QString list = "メールの一覧";
    const auto shows = [&](const QStringList& rows) {
        return kit::ProcessEventsUntil(
            [&] { return kit::Control(window, "終了").isEnabled() && kit::ItemTexts(window, list, 1) == rows; });
    };
    window.OnInitDialog();
    ASSERT_TRUE(shows({"小さい", "大きい"}));
    // Sparse: it takes no room on the disk.
    ASSERT_EQ(::truncate(large.Note().Native().c_str(), off_t{1} << 30), 0);
    auto& rows = kit::Control<QTreeWidget>(window, list);
    rows.setCurrentItem(rows.topLevelItem(1));
    {
        const kit::ShortAddressSpace shortOfMemory(std::size_t{256} << 20);
        dialogs.Answer("確認", "送信します。", "はい")
            .Answer("確認", "メモリーが足りないため、処理を中断しました。", "OK");
        Click(window, "送信");
        ASSERT_TRUE(kit::ProcessEventsUntil([&] { return dialogs.IsDone(); }));
    }
    // Both still wait, listed anew, and the window goes on.
    EXPECT_TRUE(shows({"小さい", "大きい"}));
    EXPECT_TRUE(Exists(small.Marker()) && Exists(large.Marker()));
    EXPECT_THAT(office.LogText().Utf8(), testing::HasSubstr("メモリーが足りないため、処理を中断しました。"));
    rows.setCurrentItem(rows.topLevelItem(0));
    dialogs.Answer("確認", "「小さい」", "はい");
    Click(window, "削除");
    EXPECT_TRUE(shows({"大きい"}));
}

TEST(GatewayWindowsShort, TheWindowTellsWorkThatRanOutOfMemoryAndGoesOn) {
    kit::InARunShortOfAddressSpace(GoesOnWhereTheWorkOfItsWindowRunsOutOfMemory);
}

/// The first mail is stored, not yet known as fetched nor deleted, when the second, a line without an end, runs the
/// fetch out of memory. Every mail from the Internet is taken in as it is listed.
void TakesInAMailOnceWhereItsFetchRanOutOfMemoryAfterStoringIt() {
    using End = ScriptedPeer::End;
    PostOffice office;
    ASSERT_TRUE(office.school.System().Change([](IniText& ini) { ini.Set("Postman", "RcvSelectB", "1"); }));
    const std::string mail = PlainMail("遠足");
    std::vector<std::string> replies = {"+OK", "+OK", "+OK", "+OK 2 9", "-ERR", "-ERR", "+OK\r\n" + mail + ".", "+OK"};
    for (std::string& reply : replies) {
        reply += "\r\n";
    }
    ScriptedPeer peer(replies, End::Babbles, "");
    office.Reload();
    peer.Join(office.settings.account, End::Babbles);
    kit::DialogDriver dialogs;
    CMailTransferDlg window(office.settings, "90901");
    window.OnInitDialog();
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return kit::Control(window, "終了").isEnabled(); }));
    {
        const kit::ShortAddressSpace shortOfMemory(std::size_t{64} << 20);
        dialogs.Answer("確認", "メモリーが足りないため、処理を中断しました。", "OK");
        Click(window, "受信待ち");
        ASSERT_TRUE(kit::ProcessEventsUntil([&] { return dialogs.IsDone(); }));
    }
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return kit::Control(window, "終了").isEnabled(); }));
    // Without QUIT the server deletes nothing.
    EXPECT_THAT(office.LogText().Utf8(),
                testing::AllOf(testing::HasSubstr("メモリーが足りないため、処理を中断しました。"),
                               testing::HasSubstr(">>> RETR 2"), testing::Not(testing::HasSubstr(">>> QUIT"))));

    // The server still holds it, and gives it again.
    const ScriptedPeer again({"+OK", "+OK", "+OK", "+OK 1 9", "-ERR", "-ERR", "+OK\r\n" + mail + ".", "+OK", "+OK"},
                             End::HangsUp);
    again.Join(office.settings.account, End::HangsUp);
    EXPECT_TRUE(FetchMail(office.transfer));
    Inbox(office.transfer).BuildReceiveList(ListKind::Waiting);
    EXPECT_THAT(office.Received(), testing::SizeIs(1));
    EXPECT_THAT(office.complaints, testing::IsEmpty());
}

TEST(GatewayWindowsShort, AMailStoredByAFetchThatRanOutOfMemoryIsTakenInOnce) {
    kit::InARunShortOfAddressSpace(TakesInAMailOnceWhereItsFetchRanOutOfMemoryAfterStoringIt);
}

}  // namespace
}  // namespace kuralim::gateway
