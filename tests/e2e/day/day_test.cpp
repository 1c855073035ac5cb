#include <gmock/gmock.h>

#include <QImage>
#include <csignal>

#include "base/files.h"
#include "formats/leftovers.h"
#include "formats/note/page_text.h"
#include "formats/note/reader.h"
#include "formats/spool_set.h"
#include "kit/mail_provider.h"
#include "kit/media.h"
#include "kit/note_builder.h"
#include "kit/qt/classroom.h"
#include "kit/qt/print_server.h"
#include "kit/qt/web_school.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"

// A school day on the real programs: each PC is a TEMP folder of its own, and the server, the editor and the mail
// provider are the ones a school runs.
namespace kuralim {
namespace {

using kit::DesktopWindow;
using kit::VirtualDesktop;

constexpr char kConfirm[] = "確認(かくにん)";
constexpr char kEditorConfirm[] = "確認（かくにん）";
constexpr std::int32_t kHanako = 20101;

class SchoolDay : public testing::Test, protected kit::Classroom {
protected:
    /// Logs in on the client as a pupil would, by choosing the class and the seat and typing the password.
    DesktopWindow LogInByHand(const QString& className, const QString& seat, const QString& name,
                              const QString& password, const Sjis& pc) {
        Start("KRDESK", {}, pc);
        DesktopWindow main = desktop.Window("クラリム");
        main.Click("始めよう");
        desktop.Window("あなたの学年、組、番号は？").Choose("学年、組", className).Choose("番号", seat).Click("次へ");
        desktop.Window(kConfirm).WaitForText(name + "さんですね？").Enter("パスワード", password).Click("はい");
        return main.WaitForText(name);
    }

    /// Writes a new note from the client's list of notes and leaves its editor open.
    DesktopWindow WriteNewNote(DesktopWindow& list, const QString& title) {
        list.Click("書こう").Click("新しいノート");
        // Keys go where the focus is, and a new window gets it a moment after it shows.
        desktop.Window("新しいノートの題名は？")
            .WaitUntilActive()
            .Enter("題名", title)
            .Press("Return")
            .WaitUntilClosed();
        return desktop.Window("rivorar").WaitUntilActive();
    }

    void MakeClass() {
        school.StopServer();
        auto roster = Start("KRROSTR", {}, "staff");
        DesktopWindow rosters = desktop.Window("名簿管理");
        rosters.DoubleClick("２年１組（未作成）");
        DesktopWindow members = desktop.Window("クラス名簿の作成・更新").WaitUntilActive();
        members.Enter("名前", "山田 花子").Enter("パスワード", "abc").Press("Return").Enter("名前", "佐藤 一郎");
        members.Click("変更");
        desktop.Window("クラス名の設定").Enter("クラス名：", "ひまわり").Click("設定");
        members.WaitForText("ひまわり").Screenshot("day-roster").Click("終了").WaitUntilClosed();
        rosters.WaitForText("ひまわり").Click("終了");
        ASSERT_EQ(roster.WaitForExit(), 0);
        school.StartServer();
    }

    /// Two pages: a horizontal one with a drawing, a picture and a sound, and a vertical one that jumps back.
    void WriteTheDiary(DesktopWindow& main) {
        main.Click("ノート");
        DesktopWindow list = desktop.Window("ノート");
        DesktopWindow editor = WriteNewNote(list, "あさがお");
        editor.Type("あさがおの日記").Press("Return").Type("花がさいた。");
        editor.Click("絵をかこう").Drag("ページ", {200, 150}, {400, 300}).Click("文を書こう");
        editor.Click("マルチメディア").Click("絵・写真を入れよう");
        desktop.Window("どの絵・写真にする？").Click("FLOWER.PNG").Click("決めた");
        editor.WaitUntilActive().Click("マルチメディア").Click("音ボタンを入れよう");
        desktop.Window("どれを音ボタンにする？").DoubleClick("BELL.WAV");
        editor.WaitUntilActive().Screenshot("day-editor").Click("新しいページ").WaitForText("[2ページ");
        editor.Click("その他").Click("たてがき");
        editor.WaitUntilActive().Type("はなは三つ").Press("ctrl+a").Click("ジャンプ").Click("ジャンプボタンをつけよう");
        desktop.Window("どこへジャンプする？").Enter("ページ", "1").Click("次へ");
        editor.WaitUntilActive().Screenshot("day-editor-vertical").Click("終わり");
        desktop.Window(kEditorConfirm).WaitForText("書くのを").Click("はい");
        list.WaitUntilSelected("あさがお").Click("終わり").WaitUntilClosed();
    }

    /// Makes the database 生き物 with the keyword 春 and files the diary there, on its map.
    void FileTheDiary(DesktopWindow& main) {
        main.Click("データベース");
        DesktopWindow list = desktop.Window("データベース").Click("その他").Click("新しいデータベースを作る");
        DesktopWindow making = desktop.Window("新しいデータベースを作ろう");
        making.Enter("読みがな", "いきもの").Click("決めた").Enter("データベース名", "生き物").Click("決めた");
        making.Click("理科").Click("決めた").Click("決めた").Click("はい");
        list.WaitForText("生き物").Click("キーワードリストを書きかえる");
        DesktopWindow words = desktop.Window("キーワードリストを書きかえる");
        words.WaitUntilActive().Type("はる").Click("決めた").Type("春").Click("決めた");
        desktop.Window(kConfirm).Click("はい").WaitUntilClosed();
        words.Click("終わり").WaitUntilClosed();

        // A classmate files a note without the keyword meanwhile, which the search must leave out.
        kit::ProtocolClient teacher = school.Login(kit::kTeacher);
        teacher.Require("310 DATABSE-OPEN " + DatabaseNumber(teacher, "生き物"));
        teacher.AddEntry({{"FRMB", "20102"}, {"TITL", "ダンゴムシ"}, {"CAT1", "質問"}}, kit::NoteBuilder().Encode());

        list.Click("調べよう").Click("決めた");
        DesktopWindow map = desktop.Window("データベース名：生き物").Click("マップ");
        map.Click("情報を加える").WaitForText("どのノートを").Click("あさがお").Click("決めた");
        map.Click("質問").Click("決めた").Click("春").Click("決めた").Click("次へ").Click("親情報");
        const QSize size = map.WaitForText("どこに情報をおく？").Geometry("情報マップ").size();
        map.Drag("情報マップ", {size.width() / 2, size.height() / 2 - 5}, {500, 300}).Click("決めた");
        desktop.Window(kEditorConfirm).Click("はい");
        ASSERT_TRUE(kit::WaitUntil([&] { return school.EventLog().Contains("Add-Oya"); }));
        ASSERT_TRUE(kit::WaitUntil([&] { return !desktop.HasWindow("情報を加えているよ。"); }));
        map.Screenshot("day-map").Click("終わり").WaitUntilClosed();
        list.Click("終わり").WaitUntilClosed();
    }

    void FindTheDiaryByKeyword(DesktopWindow& main) {
        main.Click("データベース");
        desktop.Window("データベース").WaitForText("生き物").Click("決めた");
        DesktopWindow screen = desktop.Window("データベース名：生き物").WaitForText("ダンゴムシ");
        screen.Click("キーワードで");
        desktop.Window("キーワードでさがす").DoubleClick("春").Click("さがす").WaitUntilClosed();
        ASSERT_TRUE(kit::WaitUntil([&] { return !screen.Text().contains("ダンゴムシ"); }));
        EXPECT_TRUE(screen.Screenshot("day-keyword").Text().contains("あさがお"));
        screen.Click("終わり").WaitUntilClosed();
        desktop.Window("データベース").Click("終わり").WaitUntilClosed();
    }

    /// Everything the pupil put into the diary is in the posted note.
    void ExpectTheDiaryWhole() const {
        const std::optional<Path> posted = PostedNote("あさがお");
        ASSERT_TRUE(posted);
        const PageText first = DecodePageText(NoteReader(*posted).ReadPage(1).page);
        std::vector<Sjis> kinds;
        for (const NoteObject& object : first.objects) {
            kinds.push_back(object.Extension());
        }
        EXPECT_THAT(kinds, testing::UnorderedElementsAre("", "WAV")) << "an untyped picture and a sound";
        EXPECT_TRUE(std::ranges::any_of(first.paragraphs, [](const auto& paragraph) {
            return std::ranges::any_of(paragraph.cells,
                                       [](const CellRecord& cell) { return cell.kind == CellKind::Sound; });
        }));
        EXPECT_FALSE(NoteReader(*posted).ReadPage(1).page.background->drawing.empty());
        const NoteReader::PageResult second = NoteReader(*posted).ReadPage(2);
        EXPECT_EQ(second.page.writingMode, WritingMode::Vertical);
        EXPECT_EQ(DecodePageText(second.page).paragraphs.at(0).cells.at(0).link, 1);
    }

    /// The teacher prints the class board on paper and publishes it, and a parent opens the site.
    void PrintAndPublishTheClassBoard() {
        ASSERT_TRUE(school.InstallSite(kit::BuiltProgram("KRWEBSET").Parent()));
        const kit::PrintServer printer;
        VirtualDesktop::Environment environment = StaffRoom();
        environment["CUPS_SERVER"] = ToQtPath(printer.Socket());
        kit::DesktopProgram press = desktop.Start("KRPRESS", {}, environment);
        DesktopWindow batch = desktop.Window("電子掲示板・データベース一括印刷");
        batch.Click("電子掲示板").Click("ひまわり").Screenshot("day-print-boards").Click("印刷する");
        desktop.Window("印刷設定").Click("印刷する");
        desktop.Window("確認").WaitForText("印刷が終了しました。").Click("OK");
        // Two pages of the diary and two of the answer; the text of the pages is drawn, only the headings are text.
        const QStringList sheets = printer.Sheets(1, "day-print");
        ASSERT_EQ(sheets.size(), 4) << sheets.join("|").toStdString();
        EXPECT_TRUE(sheets[0].startsWith("あさがお1/2")) << sheets[0].toStdString();
        EXPECT_TRUE(sheets[2].startsWith("Re:あさがお1/2")) << sheets[2].toStdString();
        batch.Click("やめる");
        EXPECT_EQ(press.WaitForExit(), 0);

        kit::DesktopProgram publisher = desktop.Start("KRWEBSET", {}, StaffRoom());
        DesktopWindow web = desktop.Window("ホームページ変換");
        web.Click("電子掲示板").Click("ひまわりの変換").Click("変換する");
        desktop.Window("確認").WaitForText("ホームページ変換が終わりました。").Click("OK").WaitUntilClosed();
        web.Screenshot("day-publish").Click("やめる");
        EXPECT_EQ(publisher.WaitForExit(), 0);
        EXPECT_THAT(kit::BrokenLinks(school.HTTPPath()), testing::IsEmpty());

        const Path output = school.Root() / "browser.txt";
        const Path script = kit::SourceFolder() / "tests/e2e/day/visit_board.py";
        Process browser =
            *Process::Start("python3", {script.Native(), school.HTTPPath().Native(), "あさがお", "花がさいた。"},
                            {.environment = school.Environment("staff"), .output = output});
        EXPECT_EQ(browser.Wait(), 0) << ReadText(output).ValueOr({}).Raw();
    }

    VirtualDesktop::Environment StaffRoom() {
        VirtualDesktop::Environment environment;
        for (const auto& [name, value] : school.Environment("staff")) {
            environment[QString::fromStdString(name)] = QString::fromStdString(value);
        }
        return environment;
    }

    static Sjis DatabaseNumber(kit::ProtocolClient& client, const Sjis& name) {
        for (const TaggedRecord& database : client.AskRecords("300 DATABASE-LIST")) {
            if (database.Get("NAME") == name) {
                return database.Get("DBNM");
            }
        }
        return {};
    }

    std::vector<TaggedRecord> Posts(const Sjis& board) {
        return school.Login(kit::kTeacher).AskRecords("210 BBS-TOPIC " + board + " 0");
    }

    /// The note on the boards with this title; a reply's title differs.
    std::optional<Path> PostedNote(const char* title) const {
        for (const FileInfo& board : ListSubfolders(school.NetworkPath() / "BBS")) {
            for (const FileInfo& note : ListFiles(board.path, "*.NTD")) {
                if (NoteReader(note.path).Header().Title() == Sjis::FromUtf8(title)) {
                    return note.path;
                }
            }
        }
        return std::nullopt;
    }

    static std::vector<Sjis> Titles(const std::vector<TaggedRecord>& records) {
        std::vector<Sjis> titles;
        for (const TaggedRecord& record : records) {
            titles.push_back(record.Get("TITL"));
        }
        return titles;
    }
};

TEST_F(SchoolDay, ANewClassWritesPostsAnswersFilesPrintsAndPublishesADiaryThroughPowerCuts) {
    ASSERT_NO_FATAL_FAILURE(MakeClass());
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    ASSERT_TRUE(picture.save(ToQtPath(school.Put(school.ObjectLibPath() / "flower.png", Sjis()))));
    school.Put(school.ObjectLibPath() / "bell.wav", kit::MakeWav());

    DesktopWindow main = LogInByHand("ひまわり", " 1番", "山田　花子", "abc", "pc1");
    WriteTheDiary(main);
    main.Click("電子掲示板");
    DesktopWindow boards = desktop.Window("電子掲示板");
    boards.Click("掲示しよう").Click("あさがお").Click("決めた");
    boards.Click("掲示板/ひまわり").Click("決めた");
    ASSERT_TRUE(kit::WaitUntil([&] { return Posts("ひまわり").size() == 1; }));
    ASSERT_TRUE(kit::WaitUntil([&] { return !desktop.HasWindow("掲示します。"); }));
    boards.Click("終わり").WaitUntilClosed();
    ASSERT_NO_FATAL_FAILURE(FileTheDiary(main));
    main.Click("終わり").WaitForText("始めよう").Menu({"ファイル", "終わり"});

    // A power cut between the lessons: what the server took is on its disk.
    school.KillServer();
    school.StartServer();

    DesktopWindow classmate = LogInByHand("ひまわり", " 2番", "佐藤　一郎", "", "pc2");
    classmate.Click("電子掲示板");
    boards.Click("掲示板/ひまわり").DoubleClick("あさがお");
    desktop.Window("掲示を見よう*")
        .WaitUntilActive()
        .WaitForText("[1ページ/2]")
        .WaitForText("花がさいた。")
        .Screenshot("day-viewer");
    desktop.Window("掲示を見よう*")
        .Click("次のページへ")
        .WaitForText("[2ページ/2]")
        .WaitForText("はなは三つ")
        .Screenshot("day-viewer-vertical");
    desktop.Window("掲示を見よう*").Click("へんじを書こう");
    desktop.Window("ノートの題名は？").Click("文を引用する。").Click("次へ");
    desktop.Window("掲示の返事を書こう").WaitUntilActive().Type("OK").Click("終わり");
    desktop.Window(kEditorConfirm).Click("掲示して終わる");
    boards.WaitForText("　Re: あさがお").Screenshot("day-thread").Click("終わり").WaitUntilClosed();
    ASSERT_NO_FATAL_FAILURE(FindTheDiaryByKeyword(classmate));
    classmate.Click("終わり").WaitForText("始めよう").Menu({"ファイル", "終わり"});

    school.KillServer();
    school.StartServer();
    EXPECT_THAT(Titles(Posts("ひまわり")), testing::UnorderedElementsAre("あさがお", "Re: あさがお"));
    ASSERT_NO_FATAL_FAILURE(ExpectTheDiaryWhole());
    EXPECT_NO_THROW(school.Login(kHanako, "abc").Logout());
    kit::ProtocolClient teacher = school.Login(kit::kTeacher);
    teacher.Require("310 DATABSE-OPEN " + DatabaseNumber(teacher, "生き物"));
    const TaggedRecord placed = teacher.AskRecords("590 DB_ATTRIB 2.0").at(0);
    EXPECT_EQ(placed.Get("TITL"), "あさがお");
    EXPECT_LT((QPoint(placed.Number("MAPX"), placed.Number("MAPY")) - QPoint(435, 290)).manhattanLength(), 30);

    ASSERT_NO_FATAL_FAILURE(PrintAndPublishTheClassBoard());
}

TEST_F(SchoolDay, AMailToTheInternetWaitsForTheTeacherAndItsAnswerIsReadByThePupil) {
    kit::MailProvider provider;
    school.StopServer();
    provider.Configure(school.System());
    school.StartServer();
    DesktopWindow main = LogIn(kit::kPupil);
    main.Click("ノート");
    DesktopWindow list = desktop.Window("ノート");
    WriteNewNote(list, "あさがおのこと").Type("めが出ました").Click("終わり");
    desktop.Window(kEditorConfirm).WaitForText("書くのを").Click("はい");
    list.WaitUntilSelected("あさがおのこと").Click("終わり").WaitUntilClosed();
    main.Click("電子メール");
    DesktopWindow mail = desktop.Window("電子メール");
    mail.Click("送ろう").DoubleClick("あさがおのこと").Choose("あて先", "インターネット");
    mail.Choose("アドレス帳", "メールアドレス").Enter("どこへ", "suzuki@example.org");
    mail.Screenshot("day-postcard").Click("ポストへ");
    ASSERT_TRUE(kit::WaitUntil([&] { return SpoolSet::List(school.SpoolPath() / "SEND").size() == 1; }));
    ASSERT_TRUE(kit::WaitUntil([&] { return !desktop.HasWindow("手紙を送ります。"); }));
    mail.Click("終わり").WaitUntilClosed();
    main.Click("終わり").WaitUntilClosed();
    EXPECT_TRUE(provider.Accepted().empty()) << "nothing goes out before the teacher sends it";

    auto program = Start("POSTMAN", {QString::number(kit::kTeacher)}, "staff");
    DesktopWindow window = desktop.Window("インターネットメール転送");
    window.WaitForText("あさがおのこと").Click("送信");
    desktop.Window("確認").WaitForText("送信します").Click("はい");
    window.WaitForText("◆送信待ちのメールはありません。");
    ASSERT_THAT(provider.Accepted(), testing::SizeIs(1));
    const std::string sent = kit::RunMailTool({"describe", provider.Accepted()[0].Native()});
    EXPECT_THAT(sent, testing::HasSubstr("めが出ました"));
    EXPECT_THAT(sent, testing::HasSubstr("suzuki@example.org"));

    QImage picture(80, 60, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const Path file = school.Root() / "flower.png";
    ASSERT_TRUE(picture.save(ToQtPath(file)));
    provider.Deliver(kit::RunMailTool(
        {"compose", "iso-2022-jp", "suzuki@example.org", "Re: あさがおのこと", "よかったですね。\n", file.Native()}));
    window.Click("受信待ち").WaitForText("Re: あさがおのこと").Click("受信", "ctrl");
    desktop.Window("受信者の変更").Choose("どこの", "３年１組").Choose("だれへ", " 1番*").Click("決めた");
    desktop.Window("確認").Click("はい");
    window.WaitForText("◆受信待ちのメールはありません。");
    ASSERT_TRUE(kit::WaitUntil([&] { return !desktop.HasWindow("確認"); }));
    window.Click("終了");
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_EQ(provider.MailboxCount(), 0U);

    // The server files what was fetched when it starts, and then once a minute.
    school.StopServer();
    school.StartServer();
    ASSERT_TRUE(kit::WaitUntil([&] { return SpoolSet::List(school.SpoolPath() / "RECEIVE").empty(); }));
    LogIn(kit::kPupil).Click("電子メール");
    // The receiver that the teacher chose stays in front of the subject.
    mail.WaitForText("新しい手紙があります").Screenshot("day-mailbox").DoubleClick("30101 Re: あさがおのこと");
    desktop.Window("メールを読もう*").WaitForText("よかったですね。").Screenshot("day-mail-answer");
}

TEST_F(SchoolDay, TheNoteOfAKilledEditorIsOfferedBack) {
    LogIn(kit::kPupil).Click("ノート");
    DesktopWindow list = desktop.Window("ノート");
    WriteNewNote(list, "にっき").Type("Z");
    ASSERT_TRUE(kit::WaitUntil([&] { return ReadText(Temp() / "KNT1100.TMP").ValueOr({}).Contains("Z"); }));
    desktop.Window("rivorar").Signal(SIGKILL).WaitUntilClosed();

    list.WaitUntilActive().Click("書こう").Click("新しいノート");
    desktop.Window(kEditorConfirm).WaitForText("作りかけのノート").Screenshot("day-leftover").Click("はい");
    desktop.Window("rivorar").WaitForText("にっき").Click("終わり");
    desktop.Window(kEditorConfirm).WaitForText("書くのを").Click("はい");
    list.WaitUntilSelected("にっき");
    EXPECT_TRUE(FindLeftovers(Temp()).empty());
    const std::vector<FileInfo> saved = ListFiles(school.NoteFolder(kit::kPupil), "*.NTD");
    ASSERT_THAT(saved, testing::SizeIs(1));
    const PageText page = DecodePageText(NoteReader(saved[0].path).ReadPage(1).page);
    EXPECT_EQ(page.paragraphs.at(0).cells.at(0).Code(), 'Z') << "what was typed before the editor died";
}

}  // namespace
}  // namespace kuralim
