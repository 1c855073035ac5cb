#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>

#include "base/files.h"
#include "base/format.h"
#include "base/locks.h"
#include "desktop/look.h"
#include "formats/database_files.h"
#include "kit/media.h"
#include "kit/qt/sample_pictures.h"
#include "kit/qt/virtual_desktop.h"
#include "kit/qt/web_school.h"
#include "pictures/qt_text.h"
#include "samples/sample_database.h"

namespace kuralim {
namespace {

constexpr char kWindow[] = "ホームページ変換";

kit::NoteBuilder Diary() {
    kit::NoteBuilder note("<script>alert(1)</script>表");
    note.Colours({.paper = {255, 255, 224}}).Music(kit::MakeWav(), 2).Heading("あさがおのかんさつ日記");
    note.Text("５月１０日にたねをまきました。").Coloured(9, "ふたば").Text("が出たのは、一週間あとです。");
    note.Text("まい朝、水をやって、せの高さを表に書いています。\n").Picture(kit::ArtworkPng("mascot/happy", 150));
    note.Sound(kit::MakeWav()).Attachment("AVI", kit::MakeAvi()).Attachment("TXT", ToBytes("memo")).Text("\n");
    note.Link(2, "作文を読む", "たて書きのページへ");
    note.NewPage(WritingMode::Vertical).Link(3, "つぎへ").Text("\n").Heading("あさがお", 2);
    note.Text("「きょうは、むらさきの花が三つさいたよ。」と、先生に言いました。\n");
    note.Picture(kit::ArtworkPng("common/star", 80)).Sound(kit::MakeWav());
    return note.NewPage().AutoTurn(1).NewPage().Text("おしまい");
}

class Publishing : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(samples::AddSampleDatabase(m_school));
        const Sjis database = ReadDatabaseDirectory(m_school.KuralimPath()).at(0).shortName;
        m_school.Put(DatabaseFolder(m_school.NetworkPath(), database) / "MAP.PNG",
                     kit::ArtworkPng("common/school", 500));
        m_school.StartServer();
        kit::ProtocolClient pupil = m_school.Login(kit::kPupil);
        pupil.Post("全校", {{"TITL", "日記"}}, Diary().Encode());
        pupil.Post("全校", {{"TITL", "運動会"}}, kit::NoteBuilder("運動会").Text("がんばろう").Encode());
    }

    /// Gives what the program wrote when it fails.
    testing::AssertionResult Succeeds(const Path& program, const std::vector<std::string>& arguments = {}) {
        const Path output = m_school.Root() / "output.txt";
        ProcessOptions options{m_school.Environment(), output, true};
        options.environment["QT_QPA_PLATFORM"] = "xcb";
        options.environment["DISPLAY"] = "";
        Result<Process> process = Process::Start(program, arguments, options);
        const bool succeeded = process && process->Wait() == 0;
        return testing::AssertionResult(succeeded) << ReadText(output).ValueOr({}).Raw();
    }

    bool SiteMentions(const Sjis& text) const {
        return std::ranges::any_of(m_school.Files(),
                                   [&](const auto& file) { return file.second.find(text.Raw()) != std::string::npos; });
    }

    kit::WebSchool m_school;
};

TEST_F(Publishing, ATeacherPublishesHidesNamesAndWithdraws) {
    kit::VirtualDesktop desktop;
    const auto start = [&] { return desktop.Start("KRWEBSET", {}, m_school.Programs(), m_school.Root()); };
    kit::DesktopProgram program = start();
    kit::DesktopWindow window = desktop.Window(kWindow);
    EXPECT_EQ(start().WaitForExit(), 0);
    const auto toggleNames = [&] {
        window.Click("標準設定の変更");
        desktop.Window("標準設定")
            .Click("姓を非公開にする")
            .Click("名を非公開にする")
            .Screenshot("web-standard")
            .Click("変更");
    };
    const auto convert = [&] {
        window.Click("変換する");
        desktop.Window("確認").WaitForText("ホームページ変換が終わりました。").Click("OK").WaitUntilClosed();
    };

    window.Click("校庭の生き物の設定");
    desktop.Window("データベースの特別な設定").Screenshot("web-database").Click("やめる");
    window.Click("校庭の生き物の変換")
        .Screenshot("web-databases")
        .Click("電子掲示板")
        .Click("全校の変換")
        .Click("全校の設定");
    desktop.Window("電子掲示板の特別な設定").Screenshot("web-board").Click("やめる");
    toggleNames();
    convert();
    window.Screenshot("web-boards").Click("ホームページを開く");
    desktop.Window("ホームページ実行").WaitForText("index.htm").Screenshot("web-open").Click("やめる");
    EXPECT_THAT(m_school.BrokenLinks(), testing::IsEmpty());
    EXPECT_TRUE(m_school.Page("index.htm").Contains("みどり小学校の児童たちが、"));
    const std::vector<Sjis> names = Sjis("山田 花子 3年1組").Words();
    const Sjis finder = m_school.Member(kit::kPupil).name;
    EXPECT_TRUE(SiteMentions(finder));
    EXPECT_TRUE(std::ranges::all_of(names, [&](const Sjis& name) { return SiteMentions(name); }));

    toggleNames();
    convert();
    EXPECT_FALSE(SiteMentions(finder.Before("　")) || SiteMentions(finder.After("　")));
    EXPECT_TRUE(std::ranges::none_of(names, [&](const Sjis& name) { return SiteMentions(name); }));

    window.Click("全校の変換");
    convert();
    EXPECT_FALSE(SiteMentions("運動会"));
    EXPECT_TRUE(SiteMentions("タンポポ"));
    window.Click("やめる");
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_FALSE(Exists(m_school.Programs() / "KRWEBGEN.IN1"));
}

TEST_F(Publishing, ASiteThatTheDesktopCannotShowIsReported) {
    // A PC without a browser: the desktop's opener starts, then gives up.
    const Path opener = m_school.Put(m_school.Root() / "tools/xdg-open", "#!/bin/sh\nexit 3\n");
    std::filesystem::permissions(opener.Native(), std::filesystem::perms::owner_all);
    kit::VirtualDesktop desktop;
    kit::DesktopProgram program =
        desktop.Start("KRWEBSET", {},
                      {{"KURALIM_HOME", ToQtPath(m_school.Programs())},
                       {"TEMP", ToQtPath(m_school.Root())},
                       {"PATH", ToQtPath(opener.Parent()) + ":" + qEnvironmentVariable("PATH")}});
    kit::DesktopWindow window = desktop.Window(kWindow);

    window.Click("ホームページを開く");
    desktop.Window("ホームページ実行").WaitForText("index.htm").Click("実行する").WaitUntilClosed();
    desktop.Window("確認")
        .WaitForText(ToQt(Format("%s をOPENすることができませんでした。", m_school.HTTPPath() / "index.htm")))
        .Click("OK")
        .WaitUntilClosed();
    window.Click("やめる");
    EXPECT_EQ(program.WaitForExit(), 0);
}

TEST_F(Publishing, TheConverterNeedsNoDisplayAndItsSiteWorksInABrowser) {
    m_school.Put(m_school.WebSettings().FilePath(),
                 "[STANDARD]\r\nWHO=ON\r\n[BBS]\r\nHTML0001=ON\r\n[DB]\r\nHTML0001=ON\r\n");
    ASSERT_TRUE(Succeeds(kit::BuiltProgram("KRWEBGEN")));
    const Path script = kit::SourceFolder() / "tests/e2e/publishing/visit_site.py";
    EXPECT_TRUE(Succeeds("python3", {script.Native(), m_school.HTTPPath().Native()}));

    // What changed in the second in which a run began is written again by the next run.
    ASSERT_TRUE(Succeeds(kit::BuiltProgram("KRWEBGEN")));
    // A rebuilt entry starts from an empty folder, so these tell whether anything was written again.
    m_school.Put(m_school.HTTPPath() / "bbs/n000001/untouched", "");
    m_school.Put(m_school.HTTPPath() / "db/n000001/untouched", "");
    const auto published = m_school.Files();
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(Succeeds(kit::BuiltProgram("KRWEBGEN")));
        ASSERT_TRUE(m_school.Files() == published) << "run " << run;
    }

    m_school.SetSystem("System", "HTTPPath", "");
    const testing::AssertionResult withoutFolder = Succeeds(kit::BuiltProgram("KRWEBGEN"));
    EXPECT_FALSE(withoutFolder);
    EXPECT_THAT(withoutFolder.message(), testing::HasSubstr("HTTPPathに書かれたパスが存在しません。"));
}

// Every classroom account writes the shared folders: a teacher's run publishes nothing that a link there leads to,
// neither the settings behind a map nor the held mail behind a post.
TEST_F(Publishing, TheSiteCarriesNothingThatALinkOnTheSharedFoldersLeadsTo) {
    const Path posts = m_school.NetworkPath() / "BBS/B0001";
    const Path held = m_school.SpoolPath() / "HOLD";
    m_school.Put(held / "B0000001.NTD", kit::NoteBuilder("成績").Text("ひみつの成績表").Encode());
    m_school.Put(held / "B0000002.NTD", kit::NoteBuilder("相談").Text("ないしょの話").Encode());
    const Sjis database = ReadDatabaseDirectory(m_school.KuralimPath()).at(0).shortName;
    const Path map = DatabaseFolder(m_school.NetworkPath(), database) / "MAP.PNG";
    ASSERT_TRUE(RemoveFile(map) && MakeLink(map, m_school.SystemFile()));
    ASSERT_TRUE(RemoveFile(posts / "B0000001.NTD") && MakeLink(posts / "B0000001.NTD", held / "B0000001.NTD"));
    ASSERT_TRUE(RemoveFile(posts / "B0000002.NTD"));
    ASSERT_EQ(::link((held / "B0000002.NTD").Native().c_str(), (posts / "B0000002.NTD").Native().c_str()), 0);
    m_school.Put(m_school.WebSettings().FilePath(),
                 "[STANDARD]\r\nWHO=ON\r\n[BBS]\r\nHTML0001=ON\r\n[DB]\r\nHTML0001=ON\r\nMAP0001=ON\r\n");
    // Also where the settings reach the folders by another name.
    m_school.SpellSharedFoldersThroughLinks();

    ASSERT_TRUE(Succeeds(kit::BuiltProgram("KRWEBGEN")));
    ASSERT_TRUE(SiteMentions("校庭の生き物")) << "the rest is published";
    EXPECT_FALSE(SiteMentions(*ReadText(m_school.SystemFile())));
    EXPECT_FALSE(SiteMentions("[System]"));
    EXPECT_FALSE(SiteMentions("ひみつの成績表"));
    EXPECT_FALSE(SiteMentions("ないしょの話"));
}

// Such as the nightly run, which a teacher's run waits for.
TEST_F(Publishing, AWatchedRunKeepsItsWindowDrawnWhileItWaitsForAnother) {
    std::optional<Result<FileLock>> other(FileLock::Acquire(m_school.Programs() / "KRWEBGEN.LCK"));
    ASSERT_TRUE(*other);
    kit::VirtualDesktop desktop;
    kit::DesktopProgram program = desktop.Start("KRWEBGEN", {"-m"}, m_school.Programs(), m_school.Root());
    // The window is found and read through its event loop, and its pixels are the ones it painted.
    const QImage shown = desktop.Window("HTML変換中...").Screenshot("web-converter-waiting").Grab();
    EXPECT_EQ(shown.pixelColor(shown.width() - 3, shown.height() - 3), desktop::colour::kPaper);
    other.reset();
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_TRUE(Exists(m_school.HTTPPath() / "bbs/index.htm"));
}

// The boxes come from the build's own thread and hold it until they are answered.
TEST_F(Publishing, AWatchedRunShowsWhatAnUnwatchedRunWritesInItsOrderAndWritesTheSameSite) {
    m_school.Put(m_school.WebSettings().FilePath(),
                 "[STANDARD]\r\nWHO=ON\r\n[BBS]\r\nHTML0001=ON\r\n[DB]\r\nHTML0001=ON\r\n");
    // The note of the database's first card cannot be read, and a board page cannot be written.
    const Sjis database = ReadDatabaseDirectory(m_school.KuralimPath()).at(0).shortName;
    const Path unreadable = DatabaseFolder(m_school.NetworkPath(), database) / "C0001000.NTD";
    ASSERT_TRUE(RemoveFile(unreadable) && MakeFolders(unreadable));
    m_school.Put(m_school.HTTPPath() / "bbs/index.htm/blocked", "");
    const auto run = [&](const std::vector<std::string>& arguments) {
        const Path output = m_school.Root() / "output.txt";
        ProcessOptions options{m_school.Environment(), output, true};
        options.environment["DISPLAY"] = "";
        const int code = Process::Start(kit::BuiltProgram("KRWEBGEN"), arguments, options)->Wait();
        return std::pair(code, ReadText(output).ValueOr({}));
    };
    const auto siteBefore = m_school.Files();
    const Sjis settingsBefore = *ReadText(m_school.WebSettings().FilePath());
    const auto [unwatchedCode, written] = run({});
    const auto unwatchedSite = m_school.Files();
    // The watched run begins where the unwatched one began.
    ASSERT_TRUE(RemoveTree(m_school.HTTPPath()));
    for (const auto& [file, bytes] : siteBefore) {
        m_school.Put(Path::FromUtf8(file), AsBytes(bytes));
    }
    m_school.Put(m_school.WebSettings().FilePath(), settingsBefore);
    std::vector<std::pair<QString, QString>> told;
    // Other lines are remarks on standard error in either run.
    for (const QString& line : QString::fromStdString(written.Raw()).split('\n', Qt::SkipEmptyParts)) {
        if (line.contains(": ")) {
            told.emplace_back(line.section(": ", 0, 0), line.section(": ", 1));
        }
    }
    ASSERT_GE(told.size(), 2U) << written.Raw();
    SCOPED_TRACE(written.Raw());
    EXPECT_EQ(unwatchedCode, 1);

    kit::VirtualDesktop desktop;
    kit::DesktopProgram program = desktop.Start("KRWEBGEN", {"-m"}, m_school.Programs(), m_school.Root());
    for (const auto& [caption, text] : told) {
        kit::DesktopWindow box = desktop.Window(caption).WaitForText(text).Screenshot("web-converter-" + caption);
        if (text.startsWith(ToQtPath(unreadable))) {
            // The window behind shows the card at hand, although it came at once after the phase.
            desktop.Window("データベースのホームページ作成").WaitForText("モンシロチョウ");
        }
        box.Click("OK").WaitUntilClosed();
    }
    EXPECT_EQ(program.WaitForExit(), unwatchedCode);
    EXPECT_TRUE(m_school.Files() == unwatchedSite);
}

TEST_F(Publishing, OnASmallScreenEveryColumnAndButtonIsInSight) {
    const QSize screen(640, 480);
    kit::VirtualDesktop desktop(screen);
    kit::DesktopProgram program = desktop.Start("KRWEBSET", {}, m_school.Programs(), m_school.Root());
    kit::DesktopWindow window = desktop.Window(kWindow);
    EXPECT_THAT(kit::OutOfSight(window,
                                {"校庭の生き物", "理科", "校庭の生き物の変換", "校庭の生き物の設定", "標準設定の変更",
                                 "ホームページを開く", "変換する", "やめる"},
                                screen),
                testing::IsEmpty());
    window.Click("やめる");
    EXPECT_EQ(program.WaitForExit(), 0);
}

}  // namespace
}  // namespace kuralim
