#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QEventLoop>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <optional>

#include "base/files.h"
#include "base/format.h"
#include "base/places.h"
#include "devices/print_server.h"
#include "kit/failing_disk.h"
#include "kit/failing_memory.h"
#include "kit/places.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/failing_writer.h"
#include "kit/qt/pdf_sheets.h"
#include "kit/qt/print_server.h"
#include "kit/qt/sample_pictures.h"
#include "kit/qt/widgets.h"
#include "kit/school_contents.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"
#include "printing/job/error_log.h"
#include "printing/job/progress_dialog.h"
#include "printing/window/main_dialog.h"

namespace kuralim::printing {
namespace {

using kit::Click;
using kit::NoteBuilder;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

constexpr char kList[] = "印刷するもの";
constexpr char kSettings[] = "印刷設定";

MATCHER_P(Reads, pattern, "") {
    return arg.contains(QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption));
}

NoteBuilder NoteOfPages(const Sjis& title, int pages) {
    NoteBuilder note(title);
    for (int page = 1; page < pages; ++page) {
        note.NewPage();
    }
    return note;
}

class BatchPrinting : public testing::Test {
protected:
    void Open() {
        // As the program reads them when it starts.
        settings.emplace(Profile(school.Programs() / "KRDESKCL.INI"));
        window.emplace(SchoolFolders::Find(school.Programs()), *settings, [this] {
            auto printer = std::make_unique<QPrinter>();
            printer->setResolution(resolution);
            printer->setOutputFileName(ToQtPath(output));
            printer->setPageSize(QPageSize(paper));
            return desktop::OpenedPrinter{.printer = std::move(printer)};
        });
        window->show();
    }

    void Tick(const QString& kind, const QString& name) {
        if (!window) {
            Open();
        }
        Click(*window, kind);
        kit::ClickItem(*window, kList, name);
    }

    void Choose(const QStringList& buttons) {
        dialogs.Work(kSettings, [buttons](QWidget& dialog) {
            for (const QString& button : buttons) {
                Click(dialog, button);
            }
            Click(dialog, "印刷する");
        });
    }

    /// Gives the sheets of the last item, whose document replaces those before it.
    QStringList Print(const QString& closingMessage = "印刷が終了しました。") {
        dialogs.Answer("確認", closingMessage, "OK");
        Click(*window, "印刷する");
        AwaitTheEnd();
        return kit::ReadPdfSheets(ToQtPath(output));
    }

    /// The run goes on from the event loop; its button is pressed again once it has ended.
    void AwaitTheEnd() {
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (kit::Control<QAbstractButton>(*window, "印刷する").isEnabled()) {
                loop.quit();
            }
        });
        check.start(5);
        QTimer::singleShot(std::chrono::milliseconds(kit::kPatience), &loop, &QEventLoop::quit);
        loop.exec();
    }

    /// Acts once, in the midst of the run, when the first sheet has been begun.
    void WhilePrinting(const std::function<void()>& action) {
        m_watch.disconnect();
        QObject::connect(&m_watch, &QTimer::timeout, [this, action] {
            if (Exists(output)) {
                m_watch.stop();
                action();
            }
        });
        m_watch.start();
    }

    Path Log() const { return school.Programs() / "PRTERLOG.TXT"; }

    kit::School school;
    Path output = school.Root() / "OUT.pdf";
    QPageSize::PageSizeId paper = QPageSize::A4;
    int resolution = 100;
    std::optional<DeskSettingsSource> settings;
    std::optional<CBatchPrintDlg> window;
    kit::DialogDriver dialogs;

private:
    kit::ScopedVariable m_home{"KURALIM_HOME", school.Programs().Native()};
    QTimer m_watch;
};

TEST_F(BatchPrinting, NamesTheFolderThatIsMissingAtTheStart) {
    const auto fault = [&] { return SchoolFolders::Find(school.Programs()).FindFault().value_or(Sjis()); };
    EXPECT_EQ(fault(), "");
    school.SetSystem("System", "NetworkPath", "/nowhere");
    EXPECT_TRUE(fault().Contains("NetworkPathに"));
    school.SetSystem("System", "KuralimPath", "");
    EXPECT_TRUE(fault().Contains("KuralimPathに"));
    ASSERT_TRUE(RemoveFile(school.SystemFile()));
    EXPECT_TRUE(fault().Contains("ノートサーバーがみつかりません"));
}

TEST_F(BatchPrinting, KeepsTicksAcrossPagesAndListsUntilARun) {
    for (int number = 1; number <= 13; ++number) {
        kit::AddDatabase(school, Format("DB%d", number), {{{1, 0}, NoteBuilder(Format("note%d", number))}});
    }
    ASSERT_TRUE(Profile(DatabaseDirectoryFile(school.KuralimPath())).Set("Group 1", "Delete", "1"));
    Open();
    Click(*window, "次のページへ");
    EXPECT_THAT(kit::ItemTexts(*window, kList, 1), ElementsAre("DB12", "DB13"));
    EXPECT_THAT(kit::ItemTexts(*window, kList, 4), testing::Each("02.04.15"));
    EXPECT_EQ(kit::FindControl(*window, "次のページへ"), nullptr);
    kit::ClickItem(*window, kList, "DB12");
    Click(*window, "前のページへ");
    Click(*window, "電子掲示板");
    Choose({});
    EXPECT_THAT(Print(), ElementsAre(Reads("note12")));
    Print("印刷するものが選択されていません。");
}

TEST_F(BatchPrinting, FillsSheetsWithFirstPagesColumnByColumn) {
    kit::AddDatabase(school, "前の資料", {{{1, 0}, NoteBuilder()}});
    for (int number = 1; number <= 10; ++number) {
        kit::AddPosts(school, NoteOfPages(Format("日記%d号", number), 2));
    }
    kit::AddPosts(school, NoteBuilder("消した"), {{"DELF", "1"}});
    Tick("電子掲示板", "全校");
    Tick("データベース", "前の資料");
    Choose({"1ﾍﾟｰｼﾞ目だけ", "縦に8枚", "名前"});
    EXPECT_THAT(Print(), ElementsAre(Reads("^全校1\n+日記1号日記5号\n3年1組5番山田花子.*日記4号日記8号"),
                                     Reads("^全校2\n+日記9号.*日記10号\n[^\n]*\n$")));
    EXPECT_FALSE(Exists(Log()));
}

TEST_F(BatchPrinting, PrintsLiveFamiliesInOrderAndCountsJustTheirSheets) {
    NoteBuilder dated = NoteOfPages("親", 5).Field(NoteField::TimeStamp, "199604010900");
    kit::AddDatabase(school, "虫",
                     {{{1012, 4}, NoteBuilder("子")},
                      {{1012, 0}, dated, {{"CAT1", "チョウ"}, {"KEY1", "春"}, {"KEY3", "畑"}}},
                      {{1012, 2}, NoteBuilder("消した子"), {{"DELF", "1"}}},
                      {{2, 0}, NoteBuilder("消した親"), {{"DELF", "1"}}},
                      {{2, 1}, NoteOfPages("その子", 9)}});
    Tick("データベース", "虫");
    Choose({"横に4枚", "名前", "日付", "番号・種類・キーワード"});
    EXPECT_THAT(Print(), ElementsAre(Reads("山田花子さくら小学校3年1組5番1996年4月1日作成\n+"
                                           "番号:1012種類:チョウキーワード:春,畑\n+親1/2.*4ページ"),
                                     Reads("親2/2.*5ページ"), Reads("番号:1012.4種類:\n+子1/1")));

    Tick("データベース", "虫");
    Choose({"情報毎に改ページする", "親情報のみ印刷"});
    const QStringList sheets = Print();
    ASSERT_THAT(sheets, SizeIs(5));
    EXPECT_THAT(sheets.back(), Reads("虫5/5.*1012親5/5"));
}

TEST_F(BatchPrinting, ReportsBadNotesAndPrintsTheRest) {
    const Path folder = BoardNoteFolder(school.NetworkPath(), "B0001");
    const Bytes junk = ToBytes("no picture");
    kit::AddPosts(school, NoteBuilder("絵").Picture(junk).NewPage().Picture(junk));
    kit::AddPosts(school, NoteBuilder("切れた").Text("とちゅうで切れる"), {}, 3);
    kit::AddPosts(school, NoteBuilder("外"), {{"FILE", "..\\B0001\\B0000001"}});
    kit::AddPosts(school, NoteBuilder("最後"));
    const Bytes whole = *ReadFile(folder / "B0000002.NTD");
    school.Put(folder / "B0000002.NTD", ByteView(whole).first(whole.size() - 8));
    school.Put(folder / "B0000003.NTD", Sjis::Repeat('x', 300));
    ASSERT_TRUE(RemoveFile(folder / "B0000004.NTD"));
    school.Put(Log(), Sjis("前の回のエラー\r\n"));
    Tick("電子掲示板", "全校");
    Choose({});
    // The log is made with the first error, so that a run ended before it, also by a signal, leaves none.
    std::optional<bool> loggedBeforeAnError;
    WhilePrinting([&] { loggedBeforeAnError = Exists(Log()); });
    dialogs.Answer("確認", "壊れているかノートでは無い", "OK");
    dialogs.Answer("確認", "B0000004.NTDがありません。", "OK").Answer("確認", "B0000001.NTDがありません。", "OK");
    {
        // Without a search path no text viewer is started.
        const kit::ScopedVariable noPrograms("PATH", school.Root().Native());
        Print("エラー件数は 2件です。");
    }
    EXPECT_THAT(kit::ReadPdfSheets(ToQtPath(output)),
                ElementsAre(Reads("絵1/2"), Reads("絵2/2"), Reads("切れた"), Reads("最後")));
    EXPECT_EQ(loggedBeforeAnError, false);
    EXPECT_THAT(ReadText(Log())->Lines(),
                ElementsAre("[電子掲示板:全校]", Format("%-38s イメージが展開出来ませんでした。", "全校"),
                            Format("%-38s  データを途中までしか読み込めませんでした。", "全校")));
}

TEST_F(BatchPrinting, OnAFullDiskSaysTheLogIsLostAndOpensNone) {
    const Bytes junk = ToBytes("no picture");
    kit::AddPosts(school, NoteBuilder("絵").Picture(junk));
    kit::AddPosts(school, NoteBuilder("また絵").Picture(junk));
    Tick("電子掲示板", "全校");
    Choose({});
    // As the program folder's disk is when it fills up after the run began.
    const kit::FailingDisk full({.within = Log().Native()});
    dialogs.Answer("確認", "エラーログが保存できません。", "OK");
    {
        const kit::ScopedVariable noPrograms("PATH", school.Root().Native());
        Print("エラー件数は 2件です。");
    }
    EXPECT_TRUE(full.Struck());
    EXPECT_FALSE(Exists(Log()));
}

TEST(ErrorLogs, StayWholeWhenTheDiskFailsAndTakeNothingAfter) {
    constexpr char kFirstSection[] = "[A]\r\na1\r\na2\r\n";
    enum class Failure { Full, Once, CutShort };
    struct Case {
        const char* name;
        Failure failure;
        bool fromTheStart;  ///< Otherwise from the second section's heading on.
        std::optional<std::string> kept;
    };
    const Case cases[] = {
        {"a full disk", Failure::Full, true, {}},
        {"a failure of the first write alone", Failure::Once, true, {}},
        {"a failure of the second heading's write alone", Failure::Once, false, kFirstSection},
        {"a full disk for the second heading", Failure::Full, false, kFirstSection},
        {"a second heading cut short", Failure::CutShort, false, kFirstSection},
    };
    for (const Case& each : cases) {
        const kit::ScratchFolder folder;
        const Path file = folder / "PRTERLOG.TXT";
        ErrorLog log;
        ASSERT_TRUE(log.OpenLog(file));
        std::optional<kit::FailingDisk> disk;
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        const auto fail = [&] {
            if (each.failure == Failure::CutShort) {
                // With room for a few bytes only, the kernel writes those and then refuses the rest.
                rlimit cut = before;
                cut.rlim_cur = std::strlen(kFirstSection) + 3;
                ::setrlimit(RLIMIT_FSIZE, &cut);
            } else {
                disk.emplace(
                    kit::FailingDisk::Plan{.onlyOnce = each.failure == Failure::Once, .within = file.Native()});
            }
        };
        std::vector<bool> written;
        if (each.fromTheStart) {
            fail();
        }
        log.BeginSection("[A]");
        written.push_back(log.LogError("a1"));
        written.push_back(log.LogError("a2"));
        if (!each.fromTheStart) {
            fail();
        }
        log.BeginSection("[B]");
        written.push_back(log.LogError("b1"));
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldSignal);
        written.push_back(log.LogError("b2"));
        disk.reset();

        std::vector<bool> expected(4, true);
        expected[each.fromTheStart ? 0 : 2] = false;
        EXPECT_EQ(written, expected) << each.name;
        EXPECT_EQ(log.Count(), 4) << each.name;
        EXPECT_EQ(log.File(), Path()) << each.name;
        const Result<Bytes> kept = ReadFile(file);
        EXPECT_EQ(kept ? std::optional(std::string(AsChars(*kept))) : std::nullopt, each.kept) << each.name;
    }
}

TEST_F(BatchPrinting, ToleratesATornPageStoreAndGoesOnPastAGarbledOne) {
    const auto storeOf = [this](const DatabaseInfo& database) {
        return DatabaseFolder(school.KuralimPath(), database.shortName) / "DB2.PG";
    };
    const DatabaseInfo torn =
        kit::AddDatabase(school, "虫", {{{1, 0}, NoteBuilder("チョウ")}, {{2, 0}, NoteBuilder("トンボ")}});
    Bytes store = *ReadFile(storeOf(torn));
    store.insert(store.end(), 2000, 0x41);
    school.Put(storeOf(torn), store);
    const DatabaseInfo garbled = kit::AddDatabase(school, "花", {{{1, 0}, NoteBuilder("アサガオ")}});
    Bytes junk(3 * 4096, 0xFF);
    for (std::size_t at = 4096; at < junk.size(); at += 7) {
        junk[at] = 0x10;
    }
    school.Put(storeOf(garbled), junk);
    kit::AddPosts(school, NoteBuilder("掲示"));
    Tick("データベース", "虫");
    Choose({"縦に2枚", "1ﾍﾟｰｼﾞ目だけ"});
    EXPECT_THAT(Print(), ElementsAre(Reads("チョウ.*トンボ")));

    Tick("データベース", "花");
    Tick("電子掲示板", "全校");
    Choose({});
    EXPECT_THAT(Print(), ElementsAre(Reads("掲示")));
}

TEST_F(BatchPrinting, AMapRunPrintsNoBoards) {
    const DatabaseInfo database = kit::AddDatabase(school, "町", {{{1, 0}, NoteBuilder()}});
    school.Put(DatabaseFolder(school.NetworkPath(), database.shortName) / "MAP.PNG", kit::SolidPng(9, 9, Qt::green));
    kit::AddPosts(school, NoteBuilder());
    Tick("データベース", "町");
    Tick("電子掲示板", "全校");
    dialogs.Work(kSettings, [](QWidget& dialog) {
        const auto& eight = kit::Control<QAbstractButton>(dialog, "縦に8枚");
        Click(dialog, "縦に8枚");
        Click(dialog, "マップ");
        EXPECT_FALSE(eight.isChecked() || eight.isEnabled());
        Click(dialog, "マップ");
        EXPECT_TRUE(eight.isChecked());
    });
    Choose({"マップ"});
    EXPECT_THAT(Print(), ElementsAre(Reads("^マップ町\n*$")));
}

TEST_F(BatchPrinting, OffersOnlyWhatFitsTheSelectionTheSettingsAndThePaper) {
    ASSERT_TRUE(school.Client().Set("Menu", "PrintEachNtdDsp", "off"));
    kit::AddPosts(school, NoteBuilder());
    paper = QPageSize::A6;
    Tick("電子掲示板", "全校");
    // Which choices it offers is read when the program starts.
    ASSERT_TRUE(school.Client().Set("Menu", "PrintEachNtdDsp", "on"));
    dialogs.Work(kSettings, [](QWidget& dialog) {
        for (const char* choice : {"マップ", "親情報のみ印刷", "番号・種類・キーワード"}) {
            EXPECT_FALSE(kit::Control(dialog, choice).isEnabled()) << choice;
        }
        EXPECT_EQ(kit::FindControl(dialog, "情報毎に改ページする"), nullptr);
    });
    Choose({});
    dialogs.Answer("確認", "Ｂ５より小さい", "OK");
    EXPECT_THAT(Print(), ElementsAre(""));
}

TEST_F(BatchPrinting, TheProgressButtonStopsWithinAPageAndBeginsNoOtherItem) {
    kit::AddDatabase(school, "長い", {{{1, 0}, NoteOfPages("長編", 20)}});
    kit::AddPosts(school, NoteBuilder());
    Tick("データベース", "長い");
    Tick("電子掲示板", "全校");
    Choose({});
    WhilePrinting([&] {
        for (QDialog* dialog : window->findChildren<QDialog*>()) {
            if (dynamic_cast<CPrintProgressDlg*>(dialog)) {
                Click(*dialog, "やめる");
            }
        }
    });
    EXPECT_THAT(Print(), ElementsAre(Reads("長編1/20")));
}

TEST_F(BatchPrinting, RunsFromTheProgramsOwnLoopAndTheProgressBoxRepaintsForEachNote) {
    kit::AddPosts(school, NoteBuilder("あさ"));
    kit::AddPosts(school, NoteBuilder("ひる"));
    kit::AddPosts(school, NoteBuilder("よる"));
    Tick("電子掲示板", "全校");
    Choose({});
    dialogs.Answer("確認", "印刷が終了しました。", "OK");
    Click(*window, "印刷する");
    // The press has been handled, and the run goes on from the event loop rather than inside the press.
    EXPECT_FALSE(kit::Control<QAbstractButton>(*window, "印刷する").isEnabled());
    CPrintProgressDlg* progress = window->findChild<CPrintProgressDlg*>();
    ASSERT_NE(progress, nullptr);
    struct Repaints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } repaints;
    progress->installEventFilter(&repaints);
    AwaitTheEnd();
    EXPECT_GE(repaints.count, 3) << "once for each note's title";
    EXPECT_THAT(kit::ReadPdfSheets(ToQtPath(output)), SizeIs(3));
}

TEST_F(BatchPrinting, TheStopQuestionLosesNothingWhenDeclinedAndEndsTheJobOnce) {
    kit::AddPosts(school, NoteBuilder(), {}, 4);
    for (const auto& [answer, sheets] : {std::pair("いいえ", 4), std::pair("はい", 1)}) {
        RemoveFile(output).Ignore();
        Tick("電子掲示板", "全校");
        Choose({});
        WhilePrinting([&] { window->close(); });
        dialogs.Answer("確認", "印刷を中止してよろしいですか？", answer);
        EXPECT_THAT(Print(), SizeIs(sheets));
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(BatchPrinting, NoPageIsPrintedWhileTheStopQuestionWaitsForItsAnswer) {
    kit::AddPosts(school, NoteOfPages("長編", 20));
    Tick("電子掲示板", "全校");
    Choose({});
    WhilePrinting([&] { window->close(); });
    dialogs.Work("確認", [](QWidget& question) {
        // The teacher takes a moment to answer; the windows go on meanwhile.
        QEventLoop thinking;
        QTimer::singleShot(300, &thinking, &QEventLoop::quit);
        thinking.exec();
        Click(question, "はい");
    });
    EXPECT_THAT(Print(), ElementsAre(Reads("長編1/20")));
}

TEST_F(BatchPrinting, APrinterThatFailsIsReportedOnceForEachItem) {
    kit::AddDatabase(school, "虫", {{{1, 0}, NoteBuilder()}, {{2, 0}, NoteBuilder()}});
    kit::AddPosts(school, NoteBuilder(), {}, 2);
    output = school.Root() / "NONE/OUT.pdf";
    Tick("データベース", "虫");
    Tick("電子掲示板", "全校");
    Choose({});
    dialogs.Answer("確認", "開始することができません", "OK").Answer("確認", "開始することができません", "OK");
    EXPECT_THAT(Print("何も印刷されていません"), IsEmpty());
}

TEST_F(BatchPrinting, AServerSilentAsTheRunBeginsIsToldOnceAndTheRunDoesNotSayItFinished) {
    kit::PrintServer server;
    server.Use();
    kit::AddDatabase(school, "虫", {{{1, 0}, NoteBuilder()}});
    kit::AddPosts(school, NoteBuilder(), {}, 2);
    settings.emplace(Profile(school.Programs() / "KRDESKCL.INI"));
    window.emplace(SchoolFolders::Find(school.Programs()), *settings, desktop::OpenDefaultPrinter);
    window->show();
    Tick("データベース", "虫");
    Tick("電子掲示板", "全校");
    int deadlines = 0;
    dialogs.Work(kSettings, [&server, &deadlines](QWidget& dialog) {
        server.Freeze();
        deadlines = desktop::PrintServerDeadlinesReached();
        Click(dialog, "印刷する");
    });
    // Once for the run, not once for each item, and not the driver's general box.
    dialogs.Answer("確認", "ﾌﾟﾘﾝﾀから応答がありません。", "OK");
    Print("何も印刷されていません");
    EXPECT_TRUE(dialogs.IsDone());
    // The second item does not wait for the server again.
    EXPECT_EQ(desktop::PrintServerDeadlinesReached() - deadlines, 1);
    server.GoOn();
    EXPECT_THAT(server.Sheets(1), IsEmpty());
}

// Qt's PDF writer ends the program where it finds no memory for a page image; the job looks for the memory first. A
// writer that runs short all the same only logs it and leaves the image out, or lets an exception out.
TEST_F(BatchPrinting, APageImageWithoutTheMemoryToWriteItIsToldAndNothingOfItsItemIsSent) {
    kit::PrintServer server({kit::PrintServer::Queue::Colour});
    server.Use();
    const DatabaseInfo town = kit::AddDatabase(school, "町", {{{1, 0}, NoteBuilder()}});
    school.Put(DatabaseFolder(school.NetworkPath(), town.shortName) / "MAP.PNG", kit::SolidPng(9, 9, Qt::green));
    kit::AddPosts(school, NoteOfPages("運動会", 2), {}, 2);
    settings.emplace(Profile(school.Programs() / "KRDESKCL.INI"));
    window.emplace(SchoolFolders::Find(school.Programs()), *settings, desktop::OpenDefaultPrinter);
    window->show();
    const struct {
        const char* what;
        QStringList choices;
        int imagesWithMemory;
    } cases[] = {
        {"the first page", {}, 0},
        {"the third page, on the second sheet", {}, 2},
        {"the last page, on a sheet of several", {"縦に8枚"}, 3},
        {"the map", {"マップ"}, 0},
    };
    int jobs = 0;
    using Lack = kit::FailingWriter::Lack;
    for (const std::optional<Lack> inTheWriter :
         {std::optional<Lack>(), std::optional(Lack::Logged), std::optional(Lack::Thrown)}) {
        for (const auto& each : cases) {
            SCOPED_TRACE(std::string(each.what) + (!inTheWriter                  ? ", at the check"
                                                   : inTheWriter == Lack::Logged ? ", logged by the writer"
                                                                                 : ", thrown in the writer"));
            // A run clears the ticks.
            const auto tick = [&] {
                each.choices.contains("マップ") ? Tick("データベース", "町") : Tick("電子掲示板", "全校");
            };
            tick();
            Choose(each.choices);
            dialogs.Answer("確認", "印刷要求はﾒﾓﾘ不足のために取り消\nされました。", "OK");
            if (inTheWriter) {
                const kit::FailingWriter shortOfMemory(*inTheWriter, each.imagesWithMemory);
                Print("何も印刷されていません");
                EXPECT_TRUE(shortOfMemory.Struck());
            } else {
                // The first look is for the printer, as the run begins.
                const kit::FailingMemory shortOfMemory(each.imagesWithMemory + 1);
                Print("何も印刷されていません");
                EXPECT_TRUE(shortOfMemory.Struck());
            }
            EXPECT_TRUE(dialogs.IsDone());
            EXPECT_TRUE(server.PrinterOf(jobs + 1).isEmpty()) << "a part of the item was sent";
            EXPECT_THAT(ListFiles(TempFolder(), "PRN*"), IsEmpty());
            // With the memory back the same printer takes the item.
            tick();
            Choose(each.choices);
            Print();
            EXPECT_FALSE(server.Sheets(++jobs).isEmpty());
        }
    }
}

// The memory that a page takes to be drawn and written is looked for before it is drawn: where the memory left is too
// little for a fine page, the page comes out coarse rather than not at all.
TEST_F(BatchPrinting, APageTooFineForTheMemoryLeftIsPrintedCoarse) {
    paper = QPageSize::A3;
    resolution = 600;
    kit::AddPosts(school, NoteBuilder("運動会").Picture(kit::SolidPng(300, 200, Qt::red)));
    Tick("電子掲示板", "全校");
    Choose({"縦に1枚"});
    QStringList sheets;
    {
        // Enough for the writer's sheet and a page at zoom 1, not for the writer to take a page of 14 million pixels.
        constexpr std::size_t kMemoryLeft = 70 << 20;
        SetMemoryGuard([](std::size_t bytes) { return bytes < kMemoryLeft; });
        sheets = Print();
        SetMemoryGuard({});
    }
    EXPECT_THAT(sheets, ElementsAre(Reads("運動会")));
    const Bytes document = ReadFile(output).ValueOr({});
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(document.data()), std::ssize(document));
    EXPECT_TRUE(text.contains(QRegularExpression(R"(/Width 618\b)"))) << "not the page at zoom 1";
}

}  // namespace
}  // namespace kuralim::printing
