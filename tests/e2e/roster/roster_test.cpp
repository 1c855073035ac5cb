#include <gmock/gmock.h>

#include "base/files.h"
#include "base/format.h"
#include "formats/board_files.h"
#include "formats/roster_file.h"
#include "kit/note_builder.h"
#include "kit/qt/classroom.h"
#include "kit/qt/print_server.h"
#include "kit/school_contents.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"

namespace kuralim {
namespace {

constexpr char kConfirm[] = "確認(かくにん)";

class Roster : public testing::Test, protected kit::Classroom {
protected:
    Roster() { school.StopServer(); }

    kit::DesktopProgram StartRoster() { return Start("KRROSTR"); }

    /// Who sits where in MEIBO.INI now.
    std::map<std::int32_t, Sjis> Seats() const {
        std::map<std::int32_t, Sjis> keys;
        for (const RosterMember& member : ReadMembers(school.Programs() / kRosterFileName)) {
            keys[member.ClassNumber()] = member.key;
        }
        return keys;
    }

    Sjis KeyOf(std::int32_t classNumber) const { return UserKey(school.Member(classNumber).userId); }

    /// Logs in on the client as a pupil would, by choosing the class and the seat and typing the password.
    kit::DesktopWindow LogInByHand(const QString& className, const QString& seat, const Sjis& name,
                                   const QString& password) {
        Start("KRDESK");
        kit::DesktopWindow main = desktop.Window("クラリム");
        main.Click("始めよう");
        desktop.Window("あなたの学年、組、番号は？").Choose("学年、組", className).Choose("番号", seat).Click("次へ");
        desktop.Window(kConfirm).WaitForText(ToQt(name) + "さんですね？").Enter("パスワード", password).Click("はい");
        return main.WaitForText(ToQt(name));
    }
};

TEST_F(Roster, APupilOfANewClassLogsInAndSeesItsBoard) {
    school.StartServer();
    auto program = StartRoster();
    auto window = desktop.Window("名簿管理");
    window.Screenshot("roster-main").DoubleClick("２年１組（未作成）");
    auto roster = desktop.Window("クラス名簿の作成・更新");
    roster.Enter("名前", "山田 花子").Enter("パスワード", "abc").Press("Return").Enter("名前", "佐藤 一郎");
    roster.Screenshot("roster-class").Click("変更");
    desktop.Window("クラス名の設定").Enter("クラス名：", "ひまわり").Screenshot("roster-class-name").Click("設定");
    roster.WaitForText("ひまわり").Click("終了").WaitUntilClosed();
    window.WaitForText("ひまわり").Screenshot("roster-main-saved").Click("終了");
    EXPECT_EQ(program.WaitForExit(), 0);

    // The server takes up the roster when it starts.
    school.StopServer();
    school.StartServer();
    kit::DesktopWindow main = LogInByHand("ひまわり", " 1番", "山田　花子", "abc");
    main.Screenshot("roster-pupil-menu").Click("電子掲示板");
    desktop.Window("電子掲示板")
        .WaitForText("ひまわり")
        .Screenshot("roster-pupil-board")
        .Click("終わり")
        .WaitUntilClosed();
    main.Click("終わり").WaitForText("始めよう");
    EXPECT_TRUE(school.Login(20101, "abc").AskData("203 BBS-LIST").Contains("ひまわり"));
}

// A teacher without a password gets in only on the server's own PC, so the roster asks for one before it saves.
TEST_F(Roster, ANewTeacherIsSavedOnlyWithAPassword) {
    auto program = StartRoster();
    auto window = desktop.Window("名簿管理");
    window.DoubleClick("先生");
    auto roster = desktop.Window("クラス名簿の作成・更新");
    roster.Press("Return").Press("Return").Press("Return").Enter("名前", "新任 花子").Click("終了");
    desktop.Window("確認")
        .WaitForText("4番の先生のパスワードを入れてください。")
        .Screenshot("roster-teacher-password")
        .Click("はい");
    roster.Enter("パスワード", "sensei").Screenshot("roster-teacher-password-entered").Click("終了").WaitUntilClosed();
    window.Click("終了");
    EXPECT_EQ(program.WaitForExit(), 0);

    school.StartServer();
    EXPECT_NO_THROW(school.ConnectFrom("127.0.0.2").Login(90904, "sensei"));
}

TEST_F(Roster, ImportingAndInsertingKeepsEveryIdAndPassword) {
    school.SetPassword(10101, "abc");
    school.SetPassword(10104, "xyz");
    // The first two change places, and another class stands in the same file.
    Sjis csv = "グループ,番号,名前,ログイン名,管理番号\r\n";
    for (int seat = 1; seat <= 5; ++seat) {
        const int from = seat == 1 ? 2 : seat == 2 ? 1 : seat;
        csv += Format("1年1組,%d,%s,,\r\n", seat, school.Member(10100 + from).name);
    }
    csv += Format("1年2組,1,%s,,\r\n", school.Member(10201).name);
    const Path list = school.Put(school.MeiboDir() / "list.csv", csv);
    const std::map<std::int32_t, Sjis> before = Seats();

    auto program = StartRoster();
    auto window = desktop.Window("名簿管理");
    window.Click("作成・更新");
    auto roster = desktop.Window("クラス名簿の作成・更新");
    roster.Click("名簿ﾌｧｲﾙの読み込み");
    desktop.Window("ファイルを開く").Type(ToQt(list.Name())).Press("Return");
    desktop.Window("クラスの選択").Click("一覧/1年1組").Screenshot("roster-import-class").Click("決めた");
    desktop.Window("確認").WaitForText("名簿として読み込みます").Screenshot("roster-import-preview").Click("はい");
    roster.Click("挿入").Enter("名前", "新入 生").Enter("パスワード", "new").Screenshot("roster-inserted");
    roster.Click("終了").WaitUntilClosed();
    window.Click("終了");
    EXPECT_EQ(program.WaitForExit(), 0);

    const std::map<std::int32_t, Sjis> after = Seats();
    EXPECT_EQ(after.at(10102), before.at(10102));
    EXPECT_EQ(after.at(10103), before.at(10101));
    for (int seat = 3; seat <= 5; ++seat) {
        EXPECT_EQ(after.at(10101 + seat), before.at(10100 + seat)) << seat;
    }
    EXPECT_THAT(before, testing::Not(testing::Contains(testing::Pair(testing::_, after.at(10101)))));
    EXPECT_EQ(after.at(10201), before.at(10201));
    school.StartServer();
    const std::pair<std::int32_t, Sjis> passwords[] = {{10103, "abc"}, {10105, "xyz"}, {10101, "new"}};
    for (const auto& [classNumber, password] : passwords) {
        EXPECT_NO_THROW(school.Login(classNumber, password).Logout()) << classNumber;
    }
}

TEST_F(Roster, KanaNamesBecomeKanjiInAllThreeRosters) {
    const auto pupil = school.Member(10101);
    const Sjis key = UserKey(pupil.userId);
    const Profile meibo(school.Programs() / kRosterFileName);
    const int year = meibo.GetInt("Date", "Nendo");
    const Path lastYear = school.Programs() / Format("Meibo.%02d", (year - 1) % 100);
    const Path newcomers = school.Programs() / Format("MeiboNew.%02d", (year - 1) % 100);
    school.Put(lastYear, Format("[Member]\r\n%s=\"%s\",0,,%02d00000\r\n", key, pupil.name, (year - 1) % 100));
    school.Put(newcomers, Format("[Member_NEW]\r\n%s=%s\r\n", key, meibo.Get("Member", key)));
    const Path pairs = school.Put(school.MeiboDir() / "kanji.txt", pupil.name + ",赤井 一郎\r\n");

    auto program = StartRoster();
    auto window = desktop.Window("名簿管理");
    window.Click("名簿のかな/漢字置き換え");
    desktop.Window("確認").WaitForText("ファイルの用意").Screenshot("roster-replace-question").Click("はい");
    desktop.Window("ファイルを開く").Type(ToQt(pairs.Name())).Press("Return");
    desktop.Window("確認").WaitForText("よろしいですか").Screenshot("roster-replace-preview").Click("はい");
    window.Click("終了");
    EXPECT_EQ(program.WaitForExit(), 0);

    EXPECT_EQ(RosterMember::Parse(key, meibo.Get("Member", key)).name, "赤井　一郎");
    EXPECT_EQ(RosterMember::Parse(key, Profile(lastYear).Get("Member", key)).name, "赤井　一郎");
    EXPECT_EQ(RosterMember::Parse(key, Profile(newcomers).Get("Member_NEW", key)).name, "赤井　一郎");
    EXPECT_EQ(RosterMember::Parse(key, meibo.Get("Member", key)).rosterNumber % 100000, 10101);
}

TEST_F(Roster, AfterTheNewYearAPupilFindsTheOldNotesAndMailAndTheBoardsAreKept) {
    school.StartServer();
    school.Login(kit::kClassmate).SendMail({{"MAIL", "またね"}, {"TOB", "30101"}}, kit::NoteBuilder().Encode());
    school.StopServer();
    kit::NoteBuilder("あさがお").Text("めが出ました。").Save(school.NoteFolder(kit::kPupil) / "NOTED00.NTD");
    kit::AddPosts(school, kit::NoteBuilder("うんどうかい"));
    const Profile meibo(school.Programs() / kRosterFileName);
    const int lastYear = meibo.GetInt("Date", "Nendo") - 1;
    ASSERT_TRUE(meibo.SetInt("Date", "Nendo", lastYear));
    const Sjis pupil = school.Member(kit::kPupil).name;

    auto program = StartRoster();
    auto window = desktop.Window("名簿管理");
    window.Click("作成・更新");
    desktop.Window("確認").WaitForText("年度が変わりました").Screenshot("roster-overdue").Click("始める");
    desktop.Window("確認")
        .WaitForText(ToQt(Format("「BBS.%02d」というフォルダに移して残します。", lastYear % 100)))
        .Screenshot("roster-new-year")
        .Click("はい");
    window.WaitForText(ToQt(Format("%d年度の名簿", lastYear + 1)))
        .Screenshot("roster-main-new-year")
        .DoubleClick("４年１組（未作成）");
    auto roster = desktop.Window("クラス名簿の作成・更新");
    roster.Enter("名前", ToQt(pupil)).Press("Return").Enter("名前", "転入 生").Click("終了");
    desktop.Window("確認").WaitForText("転入生ですか").Screenshot("roster-transfer").Click("転入生");
    roster.WaitUntilClosed();
    window.Click("終了");
    EXPECT_EQ(program.WaitForExit(), 0);

    const Sjis backup = Format("BBS.%02d", lastYear % 100);
    EXPECT_TRUE(Exists(school.NetworkPath() / backup / "B0001" / "B0000001.NTD"));
    EXPECT_TRUE(ReadText(school.KuralimPath() / backup / "B0001.INI")->Contains("BBS0000001="));
    EXPECT_EQ(Seats().at(40101), KeyOf(kit::kPupil));

    school.StartServer();
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    Start("KRDESK", {"40101"});
    kit::DesktopWindow main = desktop.Window("クラリム").WaitForText("４年１組１番");
    main.Click("ノート");
    desktop.Window("ノート").WaitForText("あさがお").Screenshot("roster-old-notes").Click("終わり").WaitUntilClosed();
    main.Click("電子メール");
    desktop.Window("電子メール").WaitForText("またね").Screenshot("roster-old-mail");
}

TEST_F(Roster, ANewYearWhoseCopyCannotBeWrittenChangesNothing) {
    const Profile meibo(school.Programs() / kRosterFileName);
    const int lastYear = meibo.GetInt("Date", "Nendo") - 1;
    ASSERT_TRUE(meibo.SetInt("Date", "Nendo", lastYear));
    // A folder where last year's copy of the class names should go.
    ASSERT_TRUE(MakeFolders(school.Programs() / Format("Clasname.%02d", lastYear % 100)));
    const Sjis roster = *ReadText(school.Programs() / kRosterFileName);

    auto program = StartRoster();
    auto window = desktop.Window("名簿管理");
    window.Click("新年度の名簿の作成");
    desktop.Window("確認").WaitForText("実行しますか").Click("はい");
    desktop.Window("確認")
        .WaitForText("書き込みファイルがオープンできません。")
        .Screenshot("roster-cannot-write")
        .Click("はい");
    window.WaitForText(ToQt(Format("%d年度の名簿", lastYear))).Click("終了");
    EXPECT_EQ(program.WaitForExit(), 0);

    EXPECT_EQ(*ReadText(school.Programs() / kRosterFileName), roster);
    EXPECT_FALSE(Exists(school.Programs() / Format("Meibo.%02d", lastYear % 100)));
    EXPECT_TRUE(IsFolder(school.NoteFolder(kit::kPupil).Parent()));
}

// A pupil may swap a class board's folder of posts for a link to a teacher's folder: the new year moves nothing from
// there into the copy of the boards, which every classroom account reads, also where the settings name the shared
// folders through links or where the folders come after the start, as a late mount, in another case than the settings
// spell them.
TEST_F(Roster, ANewYearTakesNothingThroughAPupilsLinkInPlaceOfABoard) {
    school.SetPassword(kit::kTeacher, "sensei");
    const Path home = school.HomeFolder(kit::kTeacher);
    const Path posts = BoardNoteFolder(school.NetworkPath(), "B0003");
    ASSERT_TRUE(RemoveTree(posts) && MakeFolders(posts.Parent()) && MakeLink(posts, home));
    const Profile meibo(school.Programs() / kRosterFileName);
    const int lastYear = meibo.GetInt("Date", "Nendo") - 1;
    ASSERT_TRUE(meibo.SetInt("Date", "Nendo", lastYear));
    const Path copy = school.NetworkPath() / Format("BBS.%02d", lastYear % 100);
    const Sjis roster = *ReadText(meibo.FilePath());
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "came after the start" : "through links");
        const std::function<void()> come = late ? school.SharedFoldersComeLater() : std::function<void()>();
        if (!late) {
            school.SpellSharedFoldersThroughLinks();
        }

        auto program = StartRoster();
        auto window = desktop.Window("名簿管理");
        window.WaitForText(ToQt(Format("%d年度の名簿", lastYear)));
        if (come) {
            come();
        }
        window.Click("新年度の名簿の作成");
        desktop.Window("確認").WaitForText("実行しますか").Click("はい");
        desktop.Window("確認")
            .WaitForText("書き込みファイルがオープンできません。")
            .Screenshot(late ? "roster-late-linked-board" : "roster-linked-board")
            .Click("はい");
        window.Click("終了");
        EXPECT_EQ(program.WaitForExit(), 0);

        EXPECT_TRUE(Exists(home / "PASSWORD.TXT"));
        EXPECT_FALSE(Exists(copy / "B0003" / "PASSWORD.TXT"));
        // The next arrangement starts from the same year.
        ASSERT_TRUE(RemoveTree(copy) && ReplaceFile(meibo.FilePath(), roster.View()));
    }
}

TEST_F(Roster, OnAPcWithoutTheSchoolSaysSoAndWritesNothing) {
    const kit::ScratchFolder pc;
    ASSERT_TRUE(CopyFile(school.Programs() / "Notever.txt", pc / "Notever.txt"));
    ASSERT_TRUE(MakeFolders(pc / "temp"));
    auto program =
        desktop.Start("KRROSTR", {}, {{"KURALIM_HOME", ToQtPath(pc.Root())}, {"TEMP", ToQtPath(pc / "temp")}});
    desktop.Window("確認").WaitForText(ToQtPath(pc / "ADMINKIT.INI") + "がありません").Click("OK");
    EXPECT_EQ(program.WaitForExit(), 1);
    EXPECT_THAT(ListFiles(pc.Root()), testing::SizeIs(1));
    EXPECT_THAT(ListFiles(pc / "temp"), testing::IsEmpty());
}

TEST_F(Roster, PrintsAClassOnTheDefaultPrinter) {
    using Queue = kit::PrintServer::Queue;
    // On A5 the sheet is made smaller, and every line is still there.
    for (const Queue queue : {Queue::WithoutDriver, Queue::OnA5}) {
        const kit::PrintServer printer(queue);
        kit::VirtualDesktop::Environment environment{{"CUPS_SERVER", ToQtPath(printer.Socket())}};
        for (const auto& [name, value] : school.Environment()) {
            environment[QString::fromStdString(name)] = QString::fromStdString(value);
        }
        auto program = desktop.Start("KRROSTR", {}, environment);
        auto window = desktop.Window("名簿管理");
        window.Click("３年１組").Click("作成・更新");
        auto roster = desktop.Window("クラス名簿の作成・更新");
        roster.Click("印刷");
        desktop.Window("確認").WaitForText("印刷しますか？").Screenshot("roster-print-question").Click("はい");
        QStringList sheets;
        const QString shots = "roster-print-" + kit::PrintServer::NameOf(queue);
        ASSERT_TRUE(kit::WaitUntil([&] { return !(sheets = printer.Sheets(1, shots)).isEmpty(); }));
        roster.WaitUntilActive().Click("やめる").WaitUntilClosed();
        window.Click("終了");
        EXPECT_EQ(program.WaitForExit(), 0);

        ASSERT_EQ(sheets.size(), 1);
        EXPECT_TRUE(sheets[0].contains("クラス名(３年１組)"));
        // Seat 51 stands on the line of seat 1; the text of a sheet comes without its blanks.
        EXPECT_TRUE(sheets[0].contains(ToQt("1:" + school.Member(kit::kPupil).name.Replaced("　", "") + "51:")));
        EXPECT_TRUE(sheets[0].contains("40:"));
        EXPECT_TRUE(sheets[0].contains("99:") && sheets[0].contains("50:")) << sheets[0].right(80).toStdString();
    }
}

TEST_F(Roster, SaysSoWhenThePrintServerFailsOrFallsSilentOrTheQueueRefuses) {
    using Queue = kit::PrintServer::Queue;
    const struct {
        Queue queue;
        void (kit::PrintServer::*meanwhile)();
        const char* says;
        const char* shot;
    } cases[] = {
        {Queue::WithoutDriver, &kit::PrintServer::Stop, "ﾌﾟﾘﾝﾀDCを作成できませんでした。", "roster-print-failed"},
        {Queue::WithoutDriver, &kit::PrintServer::Freeze, "ﾌﾟﾘﾝﾀから応答がありません。", "roster-print-silent-job"},
        {Queue::Refusing, nullptr, "印刷ｼﾞｮﾌﾞを開始できませんでした。", "roster-print-refused"},
    };
    for (const auto& [queue, meanwhile, says, shot] : cases) {
        SCOPED_TRACE(says);
        kit::PrintServer printer(queue);
        kit::VirtualDesktop::Environment environment{{"CUPS_SERVER", ToQtPath(printer.Socket())}};
        for (const auto& [name, value] : school.Environment()) {
            environment[QString::fromStdString(name)] = QString::fromStdString(value);
        }
        auto program = desktop.Start("KRROSTR", {}, environment);
        auto window = desktop.Window("名簿管理");
        window.Click("３年１組").Click("作成・更新");
        auto roster = desktop.Window("クラス名簿の作成・更新");
        roster.Click("印刷");
        kit::DesktopWindow question = desktop.Window("確認").WaitForText("印刷しますか？");
        if (meanwhile != nullptr) {
            (printer.*meanwhile)();
        }
        question.Click("はい");
        if (meanwhile == &kit::PrintServer::Freeze) {
            // Shown before the document begins, which waits for the server.
            kit::DesktopWindow box = desktop.Window("印刷");
            box.WaitForText("印刷処理中です。");
            EXPECT_TRUE(kit::StandsInTheMiddle(box, roster));
            desktop.Screenshot("roster-print-silent-waiting");
        }
        desktop.Window("エラー").WaitForText(says).Screenshot(shot).Click("OK");
        printer.GoOn();
        roster.WaitUntilActive().Click("やめる").WaitUntilClosed();
        window.Click("終了");
        EXPECT_EQ(program.WaitForExit(), 0);
        EXPECT_TRUE(printer.Sheets(1).isEmpty());
    }
}

TEST_F(Roster, SaysSoWhenNoPrinterIsTheDefaultOrTheirServerHangs) {
    using Queue = kit::PrintServer::Queue;
    kit::PrintServer printer({Queue::Colour, Queue::Grey}, kit::PrintServer::Default::None);
    kit::VirtualDesktop::Environment environment{{"CUPS_SERVER", ToQtPath(printer.Socket())}};
    for (const auto& [name, value] : school.Environment()) {
        environment[QString::fromStdString(name)] = QString::fromStdString(value);
    }
    auto program = desktop.Start("KRROSTR", {}, environment);
    auto window = desktop.Window("名簿管理");
    window.Click("３年１組").Click("作成・更新");
    auto roster = desktop.Window("クラス名簿の作成・更新");
    roster.Click("印刷");
    desktop.Window("エラー").WaitForText("DCを得るための印刷ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽを作成できませんでした。").Click("OK");
    // Qt alone waits minutes for such a server, and the roster would not repaint meanwhile. How long this takes goes
    // to the benchmarks, not here.
    printer.Freeze();
    roster.WaitUntilActive().Click("印刷");
    desktop.Window("エラー").WaitForText("ﾌﾟﾘﾝﾀから応答がありません。").Screenshot("roster-print-silent").Click("OK");
    roster.WaitUntilActive().Click("やめる").WaitUntilClosed();
    window.Click("終了");
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_TRUE(printer.Sheets(1).isEmpty());
}

TEST(RosterOnASmallScreen, BothWindowsFitAndKeepEveryButtonInSight) {
    using enum kit::VirtualDesktop::WindowManager;
    const kit::School school;
    const QSize screen(640, 480);
    for (const auto manager : {Openbox, None}) {
        SCOPED_TRACE(manager == None ? "without" : "with openbox");
        const QString name = manager == None ? "640x480-bare" : "640x480-openbox";
        kit::PrintServer printer;
        kit::VirtualDesktop::Environment environment{{"CUPS_SERVER", ToQtPath(printer.Socket())}};
        for (const auto& [key, value] : school.Environment()) {
            environment[QString::fromStdString(key)] = QString::fromStdString(value);
        }
        kit::VirtualDesktop desktop(screen, manager);
        auto program = desktop.Start("KRROSTR", {}, environment);
        auto window = desktop.Window("名簿管理");
        EXPECT_THAT(kit::OutOfSight(window,
                                    {"KRROSTR のﾊﾞｰｼﾞｮﾝ情報", "作成・更新", "削除", "名簿のかな/漢字置き換え",
                                     "新年度の名簿の作成", "終了"},
                                    screen),
                    testing::IsEmpty());
        window.Click("クラスの一覧/３年１組").Click("作成・更新");
        auto roster = desktop.Window("クラス名簿の作成・更新");
        EXPECT_THAT(kit::OutOfSight(roster,
                                    {"変更", "名前", "パスワード", "挿入", "削除", "名簿ﾌｧｲﾙの読み込み",
                                     "ファイルへの書き出し", "ﾉｰﾄﾃﾞｨｽｸの作成", "印刷", "終了", "やめる"},
                                    screen),
                    testing::IsEmpty());

        // The boxes of a print, before and while the sheet goes out; a silent server keeps the second up.
        roster.Click("印刷");
        kit::DesktopWindow question = desktop.Window("確認").WaitForText("印刷しますか？");
        EXPECT_THAT(kit::OutOfSight(question, {"印刷しますか？", "はい", "いいえ"}, screen), testing::IsEmpty());
        desktop.Screenshot("roster-print-question-" + name);
        printer.Freeze();
        question.Click("はい");
        kit::DesktopWindow box = desktop.Window("印刷").WaitForText("印刷処理中です。");
        EXPECT_THAT(kit::OutOfSight(box, {"印刷処理中です。"}, screen), testing::IsEmpty());
        desktop.Screenshot("roster-print-waiting-" + name);
        desktop.Window("エラー").WaitForText("ﾌﾟﾘﾝﾀから応答がありません。").Click("OK");
        printer.GoOn();

        roster.WaitUntilActive().Click("やめる").WaitUntilClosed();
        window.Click("終了");
        EXPECT_EQ(program.WaitForExit(), 0);
    }
}

TEST_F(Roster, OnASmallScreenTheFileDialogFitsInTheMiddleOfTheRoster) {
    for (const kit::KioskScreen& screen : kit::SmallKioskScreens()) {
        if (screen.size != QSize(640, 480)) {
            continue;
        }
        SCOPED_TRACE(screen.name.toStdString());
        kit::VirtualDesktop kiosk(screen.size, screen.manager);
        auto program = StartOn(kiosk, "KRROSTR", {}, "pc1");
        auto window = kiosk.Window("名簿管理");
        window.Click("クラスの一覧/３年１組").Click("作成・更新");
        auto roster = kiosk.Window("クラス名簿の作成・更新");
        roster.Click("名簿ﾌｧｲﾙの読み込み");
        auto files = kiosk.Window("ファイルを開く");
        EXPECT_TRUE(QRect(QPoint(), screen.size).contains(files.FrameArea()))
            << files.FrameArea().width() << " x " << files.FrameArea().height();
        EXPECT_TRUE(kit::StandsInTheMiddle(files, roster));
        kiosk.Screenshot("roster-file-dialog-" + screen.name);
        files.Press("Escape").WaitUntilClosed();
        roster.Click("やめる").WaitUntilClosed();
        window.Click("終了");
        EXPECT_EQ(program.WaitForExit(), 0);
    }
}

}  // namespace
}  // namespace kuralim
