#include <gmock/gmock.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <QFile>
#include <QRegularExpression>

#include "base/files.h"
#include "base/format.h"
#include "devices/print_server.h"
#include "formats/board_files.h"
#include "kit/failing_memory.h"
#include "kit/media.h"
#include "kit/qt/print_server.h"
#include "kit/qt/sample_pictures.h"
#include "kit/qt/virtual_desktop.h"
#include "kit/school_contents.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"
#include "samples/sample_database.h"

namespace kuralim {
namespace {

using kit::NoteBuilder;

constexpr char kWindow[] = "電子掲示板・データベース一括印刷";

/// KRPRESS on the school's programs, printing through the test's own print server.
/// With `savedOptions`, CUPS reads the printers' saved options from the print server's own folder.
kit::DesktopProgram StartPrinting(kit::VirtualDesktop& desktop, const kit::School& school,
                                  const kit::PrintServer& printer, bool savedOptions = false) {
    kit::VirtualDesktop::Environment environment{{"KURALIM_HOME", ToQtPath(school.Programs())},
                                                 {"TEMP", ToQtPath(school.Root())},
                                                 {"CUPS_SERVER", ToQtPath(printer.Socket())}};
    if (savedOptions) {
        environment["CUPS_SERVERROOT"] = ToQtPath(printer.ClientSettings());
    }
    return desktop.Start("KRPRESS", {}, environment);
}

void FillSchool(const kit::School& school) {
    ASSERT_TRUE(samples::AddSampleDatabase(school));
    const Sjis sample = ReadDatabaseDirectory(school.KuralimPath()).at(0).shortName;
    school.Put(DatabaseFolder(school.NetworkPath(), sample) / "MAP.PNG", kit::ArtworkPng("common/school", 1000));

    NoteBuilder essay("あさがお");
    essay.Writing(WritingMode::Vertical)
        .Heading("あさがお", 2)
        .Text("「むらさきの花が三つさいたよ。」と言いました。\n");
    essay.Picture(kit::ArtworkPng("mascot/happy", 200)).NewPage().Text("ｶﾝｻﾂのビデオ\n");
    essay.Video("AVI", kit::MakeAvi(), 200, 180).Sound(kit::MakeWav());
    kit::AddDatabase(school, "作文集",
                     {{{1, 0}, essay, {{"CAT1", "草花"}, {"KEY1", "夏"}, {"KEY2", "花だん"}}},
                      {{1, 1}, NoteBuilder("感想").Picture(ToBytes("BM damaged")).Text("きれいですね。")},
                      {{2, 0}, NoteBuilder("消した親"), {{"DELF", "1"}}},
                      {{2, 1}, NoteBuilder("その子")}});
    for (int day = 1; day <= 10; ++day) {
        NoteBuilder diary(Format("かんさつ日記 %d日目", day));
        kit::AddPosts(school, diary.Heading("きょうのようす").Picture(kit::ArtworkPng("common/star", 25 * day)));
    }
}

TEST(BatchPrinting, SendsBoardsDatabasesAndMapsToThePrinter) {
    const kit::School school;
    FillSchool(school);
    const kit::PrintServer printer;
    const kit::ScratchFolder tools;
    const Path opener = tools.Put("xdg-open", "#!/bin/sh\n/bin/cp \"$1\" \"$0.got\"\n");
    QFile::setPermissions(ToQtPath(opener), QFile::ReadOwner | QFile::ExeOwner);
    kit::VirtualDesktop desktop;
    kit::DesktopProgram program = desktop.Start("KRPRESS", {},
                                                {{"KURALIM_HOME", ToQtPath(school.Programs())},
                                                 {"TEMP", ToQtPath(tools.Root())},
                                                 {"PATH", ToQtPath(tools.Root())},
                                                 {"CUPS_SERVER", ToQtPath(printer.Socket())}});
    kit::DesktopWindow window = desktop.Window(kWindow);

    window.Click("作文集").Screenshot("print-databases").Click("印刷する");
    kit::DesktopWindow settings = desktop.Window("印刷設定");
    settings.Click("縦に2枚").Click("名前").Click("日付").Click("番号・種類・キーワード").Screenshot("print-settings");
    settings.Click("印刷する");
    desktop.Window("確認").WaitForText("エラー件数は 1件です。").Screenshot("print-errors").Click("OK");
    EXPECT_EQ(printer.Sheets(1).size(), 2);
    // The desktop's text viewers read UTF-8; the list itself stays in the code page of the school's PCs.
    EXPECT_TRUE(kit::WaitUntil([&] {
        const Bytes shown = ReadFile(opener + ".got").ValueOr({});
        return std::string(shown.begin(), shown.end()).find("1.1     作文集") != std::string::npos;
    }));
    EXPECT_TRUE(ReadText(school.Programs() / "PRTERLOG.TXT").ValueOr({}).Contains("1.1     作文集"));

    window.Click("校庭の生き物").Click("電子掲示板").Click("全校").Screenshot("print-boards").Click("印刷する");
    settings.Click("縦に8枚").Click("1ﾍﾟｰｼﾞ目だけ").Click("名前").Click("印刷する");
    desktop.Window("確認").WaitForText("印刷が終了しました。").Click("OK");
    EXPECT_TRUE(printer.Sheets(2).join("").contains("3.1ヤゴもいたよ"));
    EXPECT_EQ(printer.Sheets(3).size(), 2);

    window.Click("データベース").Click("校庭の生き物").Click("印刷する");
    settings.Click("マップ").Click("印刷する");
    desktop.Window("確認").WaitForText("印刷が終了しました。").Click("OK");
    EXPECT_TRUE(printer.Sheets(4).join("").contains("マップ校庭の生き物"));

    kit::AddPosts(school, NoteBuilder("運動会のれんしゅう"), {}, 2000);
    window.Click("電子掲示板").Click("全校").Click("印刷する");
    settings.Click("縦に8枚").Click("1ﾍﾟｰｼﾞ目だけ").Click("印刷する");
    desktop.Window("印刷中・・・").Screenshot("print-progress").Click("やめる");
    desktop.Window("確認").WaitForText("印刷が終了しました。").Click("OK");
    window.Click("やめる");
    EXPECT_EQ(program.WaitForExit(), 0);
}

TEST(BatchPrinting, ARunEndedBySigtermLeavesNoErrorList) {
    const kit::School school;
    kit::AddPosts(school, NoteBuilder("運動会のれんしゅう"), {}, 2000);
    const kit::PrintServer printer;
    kit::VirtualDesktop desktop;
    kit::DesktopProgram program = StartPrinting(desktop, school, printer);
    kit::DesktopWindow window = desktop.Window(kWindow);
    window.Click("電子掲示板").Click("全校").Click("印刷する");
    desktop.Window("印刷設定").Click("縦に8枚").Click("印刷する");
    desktop.Window("印刷中・・・").WaitForText("運動会のれんしゅう").Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_FALSE(Exists(school.Programs() / "PRTERLOG.TXT"));
}

// Qt's setup grows by its options to the right and down; a classroom kiosk may have no window manager.
TEST(BatchPrinting, OnASmallScreenThePrinterSetupStaysInTheMiddleOfTheSettingsAsItShowsItsOptions) {
    const kit::School school;
    FillSchool(school);
    const kit::PrintServer printer;
    for (const kit::KioskScreen& screen : kit::SmallKioskScreens()) {
        if (screen.size != QSize(640, 480)) {
            continue;
        }
        SCOPED_TRACE(screen.name.toStdString());
        kit::VirtualDesktop desktop(screen.size, screen.manager);
        kit::DesktopProgram program = StartPrinting(desktop, school, printer);
        kit::DesktopWindow window = desktop.Window(kWindow);
        window.Click("作文集").Click("印刷する");
        kit::DesktopWindow settings = desktop.Window("印刷設定");
        settings.Click("ﾌﾟﾘﾝﾀの設定");
        kit::DesktopWindow setup = desktop.Window("ﾌﾟﾘﾝﾀの設定");
        EXPECT_TRUE(kit::StandsInTheMiddle(setup, settings)) << "folded";
        setup.Click("オプション*");
        ASSERT_TRUE(kit::WaitUntil([&] { return setup.FrameArea().height() > 300; }));
        EXPECT_TRUE(kit::StandsInTheMiddle(setup, settings)) << "with its options";
        desktop.Screenshot("print-setup-options-" + screen.name);
        // Qt's properties of a printer are taller than the screen: they scroll, their buttons in sight.
        setup.Click("プロパティ(R)");
        kit::DesktopWindow properties = desktop.Window("プリンタのプロパティ");
        EXPECT_THAT(kit::OutOfSight(properties, {"OK", "キャンセル"}, screen.size), testing::IsEmpty());
        desktop.Screenshot("print-properties-" + screen.name);
        properties.Click("キャンセル").WaitUntilClosed();
        setup.Click("やめる").WaitUntilClosed();
        settings.Click("やめる").WaitUntilClosed();
        window.Click("やめる");
        EXPECT_EQ(program.WaitForExit(), 0);
    }
}

// Every classroom account writes the shared folders: a teacher's print run carries nothing that a link there leads
// to, such as the held mail behind a post.
TEST(BatchPrinting, PrintsNothingThatALinkOnTheSharedFoldersLeadsTo) {
    const kit::School school;
    school.SpellSharedFoldersThroughLinks();
    kit::AddPosts(school, NoteBuilder("運動会"), {}, 3);
    const Path posts = BoardNoteFolder(school.NetworkPath(), "B0001");
    const Path held = school.SpoolPath() / "HOLD";
    school.Put(held / "B0000001.NTD", NoteBuilder("ひみつの成績表").Encode());
    school.Put(held / "B0000002.NTD", NoteBuilder("ないしょの話").Encode());
    ASSERT_TRUE(RemoveFile(posts / "B0000001.NTD") && MakeLink(posts / "B0000001.NTD", held / "B0000001.NTD"));
    ASSERT_TRUE(RemoveFile(posts / "B0000002.NTD"));
    ASSERT_EQ(::link((held / "B0000002.NTD").Native().c_str(), (posts / "B0000002.NTD").Native().c_str()), 0);
    const kit::PrintServer printer;
    kit::VirtualDesktop desktop;
    kit::DesktopProgram program = StartPrinting(desktop, school, printer);
    kit::DesktopWindow window = desktop.Window(kWindow);
    window.Click("電子掲示板").Click("全校").Click("印刷する");
    desktop.Window("印刷設定").Click("縦に8枚").Click("印刷する");
    for (const char* refused :
         {"B0000001.NTD\nノートを開くことができません", "B0000002.NTD\nノートを開くことができません"}) {
        desktop.Window("確認").WaitForText(refused).Screenshot("print-link-refused").Click("OK");
    }
    desktop.Window("確認").WaitForText("印刷が終了しました。").Click("OK");
    const QString printed = printer.Sheets(1, "print-links").join("");
    EXPECT_EQ(printed.count("運動会"), 1);
    EXPECT_FALSE(printed.contains("ひみつの成績表"));
    EXPECT_FALSE(printed.contains("ないしょの話"));
    window.Click("やめる");
    EXPECT_EQ(program.WaitForExit(), 0);
}

TEST(BatchPrinting, PrintsInColourWhereverTheQueueCan) {
    using Queue = kit::PrintServer::Queue;
    const kit::School school;
    FillSchool(school);
    for (const auto& [queue, colour] : {std::pair(Queue::WithoutDriver, true),
                                        {Queue::Colour, true},
                                        {Queue::Grey, false},
                                        {Queue::SampleColour, true},
                                        {Queue::SampleGrey, false}}) {
        const kit::PrintServer printer(queue);
        kit::VirtualDesktop desktop;
        kit::DesktopProgram program = StartPrinting(desktop, school, printer);
        kit::DesktopWindow window = desktop.Window(kWindow);
        window.Click("電子掲示板").Click("全校").Click("印刷する");
        desktop.Window("印刷設定").Click("縦に8枚").Click("1ﾍﾟｰｼﾞ目だけ").Click("印刷する");
        desktop.Window("確認").WaitForText("印刷が終了しました。").Click("OK");
        ASSERT_FALSE(printer.Sheets(1, QString("print-queue%1-").arg(static_cast<int>(queue))).isEmpty());
        EXPECT_EQ(printer.HasColour(1), colour) << static_cast<int>(queue);
        window.Click("やめる");
        EXPECT_EQ(program.WaitForExit(), 0);
    }
}

TEST(BatchPrinting, APrinterPickedInItsSetupPrintsTheColoursItsQueueCan) {
    using Queue = kit::PrintServer::Queue;
    const kit::School school;
    FillSchool(school);
    const kit::PrintServer printer({Queue::Grey, Queue::Colour, Queue::WithoutDriver});
    kit::VirtualDesktop desktop;
    kit::DesktopProgram program = StartPrinting(desktop, school, printer);
    kit::DesktopWindow window = desktop.Window(kWindow);
    // Each print starts on the default printer and answers the setup once or more in turn.
    const struct {
        std::vector<std::pair<Queue, const char*>> setups;
        Queue printsOn;
    } prints[] = {
        {{{Queue::Colour, "決めた"}}, Queue::Colour},
        {{{Queue::Colour, "決めた"}, {Queue::Grey, "決めた"}}, Queue::Grey},
        {{{Queue::WithoutDriver, "決めた"}, {Queue::Grey, "やめる"}}, Queue::WithoutDriver},
    };
    for (int job = 1; job <= std::ssize(prints); ++job) {
        const auto& [setups, printsOn] = prints[job - 1];
        window.Click("電子掲示板").Click("全校").Click("印刷する");
        kit::DesktopWindow settings = desktop.Window("印刷設定");
        for (const auto& [queue, answer] : setups) {
            settings.Click("ﾌﾟﾘﾝﾀの設定");
            desktop.Window("ﾌﾟﾘﾝﾀの設定").Choose("名前*", kit::PrintServer::NameOf(queue)).Click(answer);
        }
        settings.WaitForText(kit::PrintServer::NameOf(printsOn)).Click("縦に8枚").Click("1ﾍﾟｰｼﾞ目だけ");
        settings.Click("印刷する");
        desktop.Window("確認").WaitForText("印刷が終了しました。").Click("OK");
        ASSERT_FALSE(printer.Sheets(job, "print-setup-job").isEmpty());
        EXPECT_EQ(printer.PrinterOf(job).toStdString(), kit::PrintServer::NameOf(printsOn).toStdString());
        EXPECT_EQ(printer.HasColour(job), printsOn != Queue::Grey) << job;
        // The setup chooses printer and paper; Qt's dialog would also send its choices of pages with the job.
        for (const char* attribute : {"page-ranges", "page-set", "number-up"}) {
            EXPECT_FALSE(printer.JobHasAttribute(job, attribute)) << attribute;
        }
    }
    window.Click("やめる");
    EXPECT_EQ(program.WaitForExit(), 0);
}

TEST(BatchPrinting, SaysSoWhenThePrinterRefusesOrIsGoneAndPrintsOnAnother) {
    using Queue = kit::PrintServer::Queue;
    const kit::School school;
    FillSchool(school);
    kit::PrintServer printer({Queue::Refusing, Queue::WithoutDriver});
    kit::VirtualDesktop desktop;
    kit::DesktopProgram program = StartPrinting(desktop, school, printer);
    kit::DesktopWindow window = desktop.Window(kWindow);
    const auto print = [&](const QString& queue, const std::function<void()>& meanwhile) {
        window.Click("電子掲示板").Click("全校").Click("印刷する");
        kit::DesktopWindow settings = desktop.Window("印刷設定");
        settings.WaitForText(queue).Click("縦に8枚").Click("1ﾍﾟｰｼﾞ目だけ");
        meanwhile();
        settings.Click("印刷する");
    };
    const auto saysSpoolError = [&] {
        desktop.Window("確認").WaitForText("文書の印刷\nを開始することができませんでした。").Click("OK");
        desktop.Window("確認").WaitForText("何も印刷されていません").Click("OK");
    };
    print(kit::PrintServer::NameOf(Queue::Refusing), [] {});
    saysSpoolError();
    // The default queue is deleted while the settings are open; the next print goes to the new default.
    print(kit::PrintServer::NameOf(Queue::Refusing), [&] { printer.Remove(Queue::Refusing); });
    saysSpoolError();
    print(kit::PrintServer::NameOf(Queue::WithoutDriver), [] {});
    desktop.Window("確認").WaitForText("印刷が終了しました。").Click("OK");
    // The refused job got no number.
    ASSERT_FALSE(printer.Sheets(1, "print-after-loss").isEmpty());
    EXPECT_EQ(printer.PrinterOf(1).toStdString(), kit::PrintServer::NameOf(Queue::WithoutDriver).toStdString());
    // The print server fails while the settings are open.
    print(kit::PrintServer::NameOf(Queue::WithoutDriver), [&] { printer.Stop(); });
    saysSpoolError();
    window.Click("やめる");
    EXPECT_EQ(program.WaitForExit(), 0);
}

TEST(BatchPrinting, SaysSoWhenNoPrinterIsTheDefaultOrTheirServerHangs) {
    using Queue = kit::PrintServer::Queue;
    const kit::School school;
    FillSchool(school);
    kit::PrintServer printer({Queue::Colour, Queue::Grey}, kit::PrintServer::Default::None);
    kit::VirtualDesktop desktop;
    kit::DesktopProgram program = StartPrinting(desktop, school, printer);
    kit::DesktopWindow window = desktop.Window(kWindow);
    window.Click("電子掲示板").Click("全校").Click("印刷する");
    desktop.Window("確認")
        .WaitForText("通常使うﾌﾟﾘﾝﾀ設定がされていません。")
        .Screenshot("print-no-default")
        .Click("OK");
    // Qt alone waits minutes for such a server. How long this takes goes to the benchmarks, not here.
    printer.Freeze();
    window.WaitUntilActive().Click("印刷する");
    desktop.Window("確認").WaitForText("ﾌﾟﾘﾝﾀから応答がありません。").Screenshot("print-silent").Click("OK");
    window.WaitUntilActive().Click("やめる");
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_TRUE(printer.Sheets(1).isEmpty());
}

TEST(BatchPrinting, AServerSilentAsARunBeginsIsToldOnceAndTheRunIsNotSaidToHaveFinished) {
    const kit::School school;
    FillSchool(school);
    kit::PrintServer printer;
    kit::VirtualDesktop desktop;
    kit::DesktopProgram program = StartPrinting(desktop, school, printer);
    kit::DesktopWindow window = desktop.Window(kWindow);
    window.Click("作文集").Click("校庭の生き物").Click("印刷する");
    kit::DesktopWindow settings = desktop.Window("印刷設定");
    settings.WaitForText(kit::PrintServer::NameOf(kit::PrintServer::Queue::WithoutDriver));
    printer.Freeze();
    settings.Click("印刷する");
    desktop.Window("確認").WaitForText("ﾌﾟﾘﾝﾀから応答がありません。").Click("OK");
    // The next box already is the run's last: no item waits for the server again.
    desktop.Window("確認").WaitForText("何も印刷されていません").Screenshot("print-silent-run").Click("OK");
    printer.GoOn();
    window.WaitUntilActive().Click("やめる");
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_TRUE(printer.Sheets(1).isEmpty());
}

/// A disk of its own for the test's TEMP, `size` bytes, as long as the object lives; empty where the test may not
/// mount.
class SmallDisk {
public:
    explicit SmallDisk(std::size_t size) {
        const std::string options = "size=" + std::to_string(size);
        m_mounted = ::mount("tmpfs", m_folder.Root().Native().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (m_mounted) {
            ::umount2(m_folder.Root().Native().c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool IsMounted() const { return m_mounted; }
    const Path& Root() const { return m_folder.Root(); }

private:
    kit::ScratchFolder m_folder;
    bool m_mounted = false;
};

// Qt's setup shows the queue's make and model beside 「タイプ:」; each queue here names another.
TEST(BatchPrinting, TheSetupShowsTheTypeOfEachQueuePicked) {
    using Queue = kit::PrintServer::Queue;
    const kit::School school;
    kit::AddPosts(school, NoteBuilder("運動会"));
    const kit::PrintServer printer({Queue::Colour, Queue::WithoutDriver, Queue::Grey, Queue::Class});
    kit::VirtualDesktop desktop;
    kit::DesktopProgram program = StartPrinting(desktop, school, printer);
    kit::DesktopWindow window = desktop.Window(kWindow);
    window.Click("電子掲示板").Click("全校").Click("印刷する");
    kit::DesktopWindow settings = desktop.Window("印刷設定");
    // Answered, the next setup opens on the queue taken.
    Queue shown = Queue::Colour;
    for (const std::vector<Queue>& picks : {std::vector{Queue::WithoutDriver, Queue::Grey, Queue::Class},
                                            std::vector{Queue::Colour, Queue::WithoutDriver}}) {
        settings.Click("ﾌﾟﾘﾝﾀの設定");
        kit::DesktopWindow setup = desktop.Window("ﾌﾟﾘﾝﾀの設定");
        EXPECT_THAT(setup.Text().split('\n'), testing::Contains(kit::PrintServer::ModelOf(shown)));
        shown = kit::ExpectTheTypeToFollow(setup, shown, picks);
        setup.Click("決めた").WaitUntilClosed();
    }
    settings.Click("やめる").WaitUntilClosed();
    window.Click("やめる");
    EXPECT_EQ(program.WaitForExit(), 0);
}

TEST(BatchPrinting, AFullTempDiskIsToldAsSuchAndNothingIsSent) {
    const kit::School school;
    FillSchool(school);
    const kit::PrintServer printer;
    const SmallDisk temp(2 << 20);
    if (!temp.IsMounted()) {
        GTEST_SKIP() << "mounting a disk of the test's own takes root";
    }
    kit::VirtualDesktop desktop;
    kit::DesktopProgram program = desktop.Start("KRPRESS", {},
                                                {{"KURALIM_HOME", ToQtPath(school.Programs())},
                                                 {"TEMP", ToQtPath(temp.Root())},
                                                 {"CUPS_SERVER", ToQtPath(printer.Socket())}});
    kit::DesktopWindow window = desktop.Window(kWindow);
    // Room for the program's own small files, none for a document of pictures.
    const Path filler = temp.Root() / "filler";
    ASSERT_TRUE(ReplaceFile(filler, Bytes(1900 << 10)));
    window.Click("作文集").Click("印刷する");
    desktop.Window("印刷設定").Click("印刷する");
    desktop.Window("確認")
        .WaitForText("印刷要求は TEMP ﾃﾞｨﾚｸﾄﾘがあるﾃﾞｨｽｸの\n容量不足のために取り消されました")
        .Screenshot("print-temp-full")
        .Click("OK");
    desktop.Window("確認").WaitForText("何も印刷されていません").Click("OK");
    EXPECT_TRUE(printer.PrinterOf(1).isEmpty()) << "a part of the document was sent";
    EXPECT_THAT(ListFiles(temp.Root(), "PRN*"), testing::IsEmpty());
    window.Click("やめる");
    EXPECT_EQ(program.WaitForExit(), 0);
}

// With little more address space than it takes, CUPS finds no printer and no thread of the program's can start.
TEST(BatchPrinting, ALackOfMemoryAsThePrinterIsLookedForIsToldAsSuchAndNothingIsSent) {
    if (!kit::ShortAddressSpace::kWorks) {
        GTEST_SKIP() << "a sanitizer cannot run short of address space";
    }
    const kit::School school;
    FillSchool(school);
    const kit::PrintServer printer;
    kit::VirtualDesktop desktop;
    kit::DesktopProgram program = StartPrinting(desktop, school, printer);
    kit::DesktopWindow window = desktop.Window(kWindow);
    window.Click("電子掲示板").Click("全校");
    {
        const kit::ShortAddressSpace shortOfMemory(3 << 20, program.ProcessId());
        window.Click("印刷する");
        desktop.Window("確認")
            .WaitForText("印刷要求はﾒﾓﾘ不足のために取り消\nされました。")
            .Screenshot("print-no-memory")
            .Click("OK");
        window.WaitUntilActive();
    }
    EXPECT_TRUE(printer.PrinterOf(1).isEmpty()) << "a job was sent";
    // With the memory back, the same press prints.
    window.Click("印刷する");
    desktop.Window("印刷設定").Click("印刷する");
    desktop.Window("確認").WaitForText("印刷が終了しました。").Click("OK");
    EXPECT_EQ(printer.Sheets(1).size(), 10);
    window.Click("やめる");
    EXPECT_EQ(program.WaitForExit(), 0);
}

/// Every name in a folder, hidden ones too.
std::vector<std::string> NamesIn(const Path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Native())) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// A run killed amid a job cannot remove the job's document, the pupils' notes, nor its relay's socket and the records
// of its windows: the next run does, and keeps only the folder of those records.
TEST(BatchPrinting, TheDocumentOfAJobKilledAmidItIsRemovedAtTheNextStart) {
    const kit::School school;
    kit::AddPosts(school, NoteBuilder("運動会のれんしゅう"), {}, 2000);
    const kit::PrintServer printer;
    const kit::ScratchFolder temp;
    const kit::VirtualDesktop::Environment environment{{"KURALIM_HOME", ToQtPath(school.Programs())},
                                                       {"TEMP", ToQtPath(temp.Root())},
                                                       {"CUPS_SERVER", ToQtPath(printer.Socket())}};
    kit::VirtualDesktop desktop;
    {
        kit::DesktopProgram program = desktop.Start("KRPRESS", {}, environment);
        desktop.Window(kWindow).Click("電子掲示板").Click("全校").Click("印刷する");
        desktop.Window("印刷設定").Click("縦に8枚").Click("印刷する");
        ASSERT_TRUE(kit::WaitUntil([&] { return !ListFiles(temp.Root(), "PRN*").empty(); }));
        desktop.Window("印刷中・・・").Signal(SIGKILL);
        program.WaitForExit();
    }
    ASSERT_THAT(ListFiles(temp.Root(), "PRN*"), testing::SizeIs(1));
    kit::DesktopProgram program = desktop.Start("KRPRESS", {}, environment);
    kit::DesktopWindow window = desktop.Window(kWindow);
    EXPECT_THAT(ListFiles(temp.Root(), "PRN*"), testing::IsEmpty());
    window.Click("やめる");
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_THAT(NamesIn(temp.Root()), testing::ElementsAre(".windows"));
    EXPECT_THAT(NamesIn(temp.Root() / ".windows"), testing::IsEmpty());
}

// How long the box takes goes to the benchmarks: a test that bounded it failed on a loaded machine. The desktop's
// own tests count the deadlines that the setup waits.
TEST(BatchPrinting, AQueuePickedInTheSetupWhileTheServerIsSilentIsToldAndTheSetupCloses) {
    // A silent server holds the setup for two deadlines at most, its question and Qt's requests through the relay,
    // which the steps of the test wait out: the kit must wait longer than that on a loaded machine.
    static_assert(kit::kPatience >= 10 * desktop::kPrintServerPatience, "the steps would wait less than the setup");
    using Queue = kit::PrintServer::Queue;
    const kit::School school;
    FillSchool(school);
    kit::PrintServer printer({Queue::Colour, Queue::Grey});
    kit::VirtualDesktop desktop;
    kit::DesktopProgram program = StartPrinting(desktop, school, printer);
    kit::DesktopWindow window = desktop.Window(kWindow);
    window.Click("作文集").Click("印刷する");
    kit::DesktopWindow settings = desktop.Window("印刷設定");
    settings.Click("ﾌﾟﾘﾝﾀの設定");
    kit::DesktopWindow setup = desktop.Window("ﾌﾟﾘﾝﾀの設定");
    setup.WaitForText(kit::PrintServer::NameOf(Queue::Colour));
    printer.Freeze();
    setup.Choose("名前*", kit::PrintServer::NameOf(Queue::Grey));
    desktop.Window("確認").WaitForText("ﾌﾟﾘﾝﾀから応答がありません。").Screenshot("print-setup-silent").Click("OK");
    setup.WaitUntilClosed();
    printer.GoOn();
    // Picked while the server answers, and answered once it has fallen silent: Qt asks it again.
    settings.WaitForText(kit::PrintServer::NameOf(Queue::Colour)).Click("ﾌﾟﾘﾝﾀの設定");
    kit::DesktopWindow again = desktop.Window("ﾌﾟﾘﾝﾀの設定");
    again.WaitForText(kit::PrintServer::NameOf(Queue::Colour)).Choose("名前*", kit::PrintServer::NameOf(Queue::Grey));
    // Frozen only once Qt has read the picked queue, which it then shows as its type: frozen before, the pick itself
    // would meet the silent server and close the setup.
    again.WaitForText(kit::PrintServer::ModelOf(Queue::Grey));
    printer.Freeze();
    again.Click("決めた");
    desktop.Window("確認").WaitForText("ﾌﾟﾘﾝﾀから応答がありません。").Click("OK");
    again.WaitUntilClosed();
    printer.GoOn();
    settings.Click("やめる");
    window.WaitUntilActive().Click("やめる");
    EXPECT_EQ(program.WaitForExit(), 0);
}

// Qt asks the server for the queue many times over, each time on a new connection, as it looks at the printer.
TEST(BatchPrinting, APasswordIsAskedOnceForTheSetupAndTheJobs) {
    const kit::School school;
    FillSchool(school);
    const kit::PrintServer printer(kit::PrintServer::Queue::Guarded);
    kit::VirtualDesktop desktop;
    kit::DesktopProgram program = StartPrinting(desktop, school, printer);
    kit::DesktopWindow window = desktop.Window(kWindow);
    const auto askedAgain = [&] { return desktop.HasWindow("ﾌﾟﾘﾝﾀのﾊﾟｽﾜｰﾄﾞ"); };
    for (int job = 1; job <= 2; ++job) {
        window.Click("電子掲示板").Click("全校").Click("印刷する");
        if (job == 1) {
            kit::DesktopWindow login = desktop.Window("ﾌﾟﾘﾝﾀのﾊﾟｽﾜｰﾄﾞ");
            login.Enter("ﾕｰｻﾞｰ名", "jiro").Enter("ﾊﾟｽﾜｰﾄﾞ", kit::PrintServer::kGuardedPassword);
            login.Screenshot("print-password").Click("決めた").WaitUntilClosed();
        }
        kit::DesktopWindow settings = desktop.Window("印刷設定");
        settings.Click("ﾌﾟﾘﾝﾀの設定");
        desktop.Window("ﾌﾟﾘﾝﾀの設定").Click("決めた").WaitUntilClosed();
        EXPECT_FALSE(askedAgain()) << job;
        settings.Click("縦に8枚").Click("1ﾍﾟｰｼﾞ目だけ").Click("印刷する");
        desktop.Window("確認").WaitForText("印刷が終了しました。").Click("OK");
        EXPECT_FALSE(askedAgain()) << job;
        EXPECT_FALSE(printer.Sheets(job).isEmpty()) << job;
    }
    EXPECT_EQ(printer.RefusedLogins(), 0);
    window.Click("やめる");
    EXPECT_EQ(program.WaitForExit(), 0);
}

TEST(BatchPrinting, PrintsOnThePaperOfTheQueueAndBelowB5WithoutHeadings) {
    using Queue = kit::PrintServer::Queue;
    const kit::School school;
    FillSchool(school);
    using Line = kit::PrintServer::Line;
    const struct {
        Queue queue;
        QSize paper;
        bool headings;
        /// Of the instance "kyou", when there is one.
        const char* instanceOptions;
        Line line;
    } cases[] = {{Queue::OnLetter, {792, 612}, true, nullptr, Line::Default},
                 {Queue::OnA5, {595, 420}, false, nullptr, Line::Default},
                 // An A4 queue's instance that prints on A5.
                 {Queue::Colour, {595, 420}, false, "media=A5", Line::Default},
                 // Saved with options of its own only: the queue, the server's default, prints as it is.
                 {Queue::Colour, {842, 595}, true, "media=A5", Line::Dest}};
    for (const auto& [queue, paper, headings, instanceOptions, line] : cases) {
        // One page across a landscape sheet, under a heading of title and sheet number.
        const kit::PrintServer printer(queue);
        if (instanceOptions != nullptr) {
            printer.SaveInstance(queue, "kyou", instanceOptions, line);
        }
        kit::VirtualDesktop desktop;
        kit::DesktopProgram program = StartPrinting(desktop, school, printer, instanceOptions != nullptr);
        kit::DesktopWindow window = desktop.Window(kWindow);
        window.Click("作文集").Click("印刷する");
        if (line == Line::Dest) {
            desktop.Window("印刷設定").Screenshot("print-settings-instance-only-saved");
        }
        desktop.Window("印刷設定").Click("印刷する");
        if (!headings) {
            desktop.Window("確認").WaitForText("Ｂ５より小さい").Click("OK");
        }
        desktop.Window("確認").WaitForText("印刷が終了しました。").Click("OK");
        const QString shots = "print-paper-" + kit::PrintServer::NameOf(queue) + "-";
        const QStringList sheets = printer.Sheets(1, shots);
        ASSERT_FALSE(sheets.isEmpty());
        EXPECT_EQ(printer.PaperOf(1), paper);
        EXPECT_EQ(sheets[0].contains(QRegularExpression("1/[0-9]")), headings) << sheets[0].toStdString();
        window.Click("やめる");
        EXPECT_EQ(program.WaitForExit(), 0);
    }
}

TEST(BatchPrintingOnASmallScreen, BothWindowsFitWithTheirButtonsInSight) {
    const kit::School school;
    FillSchool(school);
    const kit::PrintServer printer;
    const QSize screen(640, 480);
    kit::VirtualDesktop desktop(screen);
    kit::DesktopProgram program = StartPrinting(desktop, school, printer);
    kit::DesktopWindow window = desktop.Window(kWindow);
    EXPECT_THAT(kit::OutOfSight(window, {"電子掲示板", "データベース", "作文集", "印刷する", "やめる"}, screen),
                testing::IsEmpty());
    window.Click("作文集").Click("印刷する");
    kit::DesktopWindow settings = desktop.Window("印刷設定");
    EXPECT_THAT(kit::OutOfSight(settings, {"印刷する", "やめる"}, screen), testing::IsEmpty());
    settings.Click("やめる").WaitUntilClosed();
    window.Click("やめる");
    EXPECT_EQ(program.WaitForExit(), 0);
}

}  // namespace
}  // namespace kuralim
