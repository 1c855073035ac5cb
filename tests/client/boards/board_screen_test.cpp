#include "client/boards/board/board_screen.h"

#include <unistd.h>

#include <QImage>

#include "base/beneath.h"
#include "base/files.h"
#include "base/places.h"
#include "client/boards/board/board_row.h"
#include "client/boards/board/post_list.h"
#include "client/boards/board/posting.h"
#include "desktop/window_names.h"
#include "formats/board_files.h"
#include "formats/note/reader.h"
#include "formats/shared_folders.h"
#include "kit/qt/sample_pictures.h"
#include "screen_test.h"

namespace kuralim::client {
namespace {

using kit::Click;
using kit::ClickItem;
using testing::ElementsAre;

class BoardScreen : public ScreenTest {
protected:
    /// Changes a setting of the board 全校.
    void SetBoard(const Sjis& key, const Sjis& value) {
        ASSERT_TRUE(Profile(BoardDirectoryFile(school.KuralimPath())).Set("Group 1", key, value));
    }

    void PostAsClassmate(const Sjis& title, const Sjis& board = "全校") {
        kit::ProtocolClient classmate = school.Login(kit::kClassmate);
        classmate.Post(board, {{"TITL", title}}, kit::NoteBuilder(title).Encode());
        classmate.Logout();
    }

    void Open(const QString& board = "全校") {
        screen.emplace(nullptr, state);
        ASSERT_TRUE(screen->Load());
        screen->show();
        ClickItem(*screen, "掲示板", board);
    }

    void ChooseNoteToPost(const kit::NoteBuilder& note) {
        note.Save(state.noteRoot / "NOTED00.NTD");
        Click(*screen, "掲示しよう");
        Click(*screen, "決めた");
    }

    QStringList Titles() { return kit::ItemTexts(*screen, "掲示", 1); }

    std::optional<CBoardDlg> screen;
};

/// The pixels of `area` drawn at least half as strongly as its strongest, measured from its top left corner.
int InkedPixels(const QImage& image, const QRect& area) {
    const QColor background = image.pixelColor(area.topLeft());
    std::vector<int> strengths;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            strengths.push_back(
                std::max({std::abs(colour.red() - background.red()), std::abs(colour.green() - background.green()),
                          std::abs(colour.blue() - background.blue())}));
        }
    }
    const int strongest = *std::ranges::max_element(strengths);
    return static_cast<int>(std::ranges::count_if(strengths, [&](int strength) { return 2 * strength > strongest; }));
}

TEST(BoardRow, TheCountsOfBoardsWithAndWithoutNewPostsShareOneFace) {
    BoardRow row;
    row.resize(320, row.height());
    row.SetBoards({{.name = "一", .postCount = 88, .unreadCount = 1}, {.name = "二", .postCount = 88}});
    row.setCurrentRow(-1);
    const QImage image = row.grab().toImage();
    std::vector<int> inked;
    for (const int position : {0, 1}) {
        // Right of the board's picture, above its name.
        const QRect slot = row.visualItemRect(row.item(position)).translated(row.viewport()->pos());
        inked.push_back(InkedPixels(image, QRect(slot.left() + 58, slot.top(), slot.width() - 58, 40)));
    }
    ASSERT_GT(inked[1], 0);
    EXPECT_NEAR(inked[0], inked[1], inked[1] / 10) << "blue " << inked[0] << ", black " << inked[1];
}

TEST_F(BoardScreen, TheCacheServesOnlyWhileTheBoardIsUnchanged) {
    const Sjis name = "とても長い名前の/けいじ板";
    SetBoard("Name", name);
    LogIn(kit::kPupil);
    PostAsClassmate("一", name);
    BoardPosts posts(state, name);
    ASSERT_EQ(posts.Load(posts.FetchStamp())->size(), 1U);

    EXPECT_TRUE(posts.CacheFile().Parent().SameAs(temp.Root()));
    ASSERT_TRUE(ReplaceFile(posts.CacheFile(), Sjis("*HEADTITL005cache++++\r\n")));
    EXPECT_EQ(posts.Load(posts.FetchStamp())->front().record.Get("TITL"), "cache");

    PostAsClassmate("二", name);
    EXPECT_EQ(posts.Load(posts.FetchStamp())->size(), 2U);
}

TEST_F(BoardScreen, ABookmarkIsKept) {
    LogIn(kit::kPupil);
    PostAsClassmate("一");
    Open();
    ClickItem(*screen, "掲示", "一");
    kit::PressKey(kit::Control(*screen, "掲示"), Qt::Key_Space);
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return state.boardStamps.count("全校") == 0; }));
    Open();
    EXPECT_EQ(kit::Control<RowList>(*screen, "掲示").At(0).checked, true);
}

TEST_F(BoardScreen, ThePostOfAnotherSchoolIsReadItsAuthorKeptAndItsRemovalAskedAbout) {
    SetBoard("MailList", "list@a.example");
    const CTagRecord post{{"FILE", "B0000001"},
                          {"MSGI", "m1"},
                          {"TITL", "雪"},
                          {"ENV", "1"},
                          {"SCLN", "北小学校"},
                          {"SCLT", "0110000000"},
                          {"FRMX", "林<kita@a.example>"}};
    school.Put(school.KuralimPath() / "BBS/B0001.INI",
               "[BBS2]\r\nEnd=1\r\nBBS0000001=99999,0," + *post.Build() + "\r\n");
    kit::NoteBuilder("雪").Save(school.NetworkPath() / "BBS/B0001/B0000001.NTD");
    LogIn(kit::kTeacher);
    Open();
    Click(*screen, "決めた");
    const auto window = desktop::FindWindowByCaption("電子掲示板");
    window->Post(desktop::kCommandAddAuthorToAddressBook);
    window->Post(desktop::kCommandViewerClosed);
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return kit::ItemTexts(*screen, "掲示", 5).at(0) == "   1"; }));
    EXPECT_EQ(state.link.AskRecords(CommandLine(CommandCode::JibunList))->at(0).Get("MAIL"), "kita@a.example");

    Click(*screen, "その他");
    Click(*screen, "はずそう");
    dialogs.Answer(kConfirm, "『雪』", "はい").Answer(kConfirm, "他校の掲示板からもはずしますか？", "はずす");
    ExpectNotice("を掲示板からはずしました。");
    Click(*screen, "決めた");
    EXPECT_EQ(ListFiles(school.SpoolPath() / "SEND", "*.Q").size(), 1U) << "the other schools are told";
}

TEST_F(BoardScreen, ACopyFromAnAnonymousBoardHidesTheAuthor) {
    SetBoard("BBS", "1");
    LogIn(kit::kPupil);
    PostAsClassmate("ひみつ");
    Open();
    Click(*screen, "その他");
    dialogs.Answer(kConfirm, "『ひみつ』\nのコピーをディスクに作ります。", "はい");
    ExpectNotice("をディスクにコピーしました。");
    Click(*screen, "決めた");
    EXPECT_EQ(ReadNoteHeader(state.noteRoot / "NOTED00.NTD")->Author(), "　　? 　　");
}

TEST_F(BoardScreen, APostThatWasJustRemovedCannotBeCopied) {
    LogIn(kit::kPupil);
    PostAsClassmate("一");
    Open();
    Click(*screen, "その他");
    school.Login(kit::kTeacher).Require("250 BBS-DELETE 全校 B0000001");
    dialogs.Answer(kConfirm, "はい").Answer("確認（かくにん）", "だからコピーできません。", "はい");
    Click(*screen, "決めた");
    EXPECT_TRUE(ListFiles(state.noteRoot).empty());
    Click(*screen, "見よう");
    EXPECT_THAT(kit::ItemTexts(*screen, "掲示"), ElementsAre("◆掲示はありません。"));
    Click(*screen, "決めた");
}

// A pupil may turn a post into a link, or a second name, of a teacher's password: a teacher's copy takes nothing,
// however the server and the client name the shared folders.
TEST_F(BoardScreen, APostThatLeadsElsewhereIsNotCopied) {
    school.SpellSharedFoldersThroughLinks();
    const Path secret = school.Put(school.HomePath() / "U090901/PASSWORD.TXT", "[Config]\r\nPassWord=himitsu\r\n");
    const Path placed = BoardNoteFolder(school.NetworkPath(), "B0001") / "B0000001.NTD";
    LogIn(kit::kTeacher);
    GuardSharedFolders(ProgramFolder());
    PostAsClassmate("一");
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
        ASSERT_TRUE(RemoveFile(placed));
        ASSERT_TRUE(symbolic ? MakeLink(placed, secret).Ok()
                             : ::link(secret.Native().c_str(), placed.Native().c_str()) == 0);
        Open();
        Click(*screen, "その他");
        dialogs.Answer(kConfirm, "はい").Answer("確認（かくにん）", "だからコピーできません。", "はい");
        Click(*screen, "決めた");
        EXPECT_TRUE(ListFiles(state.noteRoot).empty());
        screen.reset();
    }
    SetSharedFolders({});
    // The administrator hears which file was refused, and why.
    EXPECT_THAT(school.ServerOutput(), testing::HasSubstr("B0000001.NTD はシンボリックリンクを通るので開きません。"));
    EXPECT_THAT(school.ServerOutput(),
                testing::HasSubstr("B0000001.NTD はほかの名前（ハードリンク）もあるので開きません。"));
}

TEST_F(BoardScreen, AClosedBoardRefusesPostingAndRemoving) {
    LogIn(kit::kTeacher);
    PostAsClassmate("一");
    school.StopServer();
    SetBoard("Editmode", "1");
    state.link.NetClose();
    school.StartServer();
    LogIn(kit::kTeacher);
    Open();
    Click(*screen, "その他");
    Click(*screen, "はずそう");
    ExpectNotice("掲示をはずすことは禁止しています。");
    Click(*screen, "決めた");
    ChooseNoteToPost(kit::NoteBuilder("二"));
    ExpectNotice("掲示を追加することは禁止しています。");
    Click(*screen, "決めた");
    Click(*screen, "見よう");
    EXPECT_THAT(Titles(), ElementsAre("一"));
}

TEST_F(BoardScreen, PostingToOutsidersAsksTwice) {
    SetBoard("MailList", "list@a.example");
    SetBoard("Environment", "2");
    LogIn(kit::kPupil);
    Open();
    ChooseNoteToPost(kit::NoteBuilder("絵").Picture(kit::ArtworkPng("common/star", 40)));
    dialogs.Work(kConfirm, [](QWidget& box) { kit::PressKey(box, Qt::Key_Return); });
    Click(*screen, "決めた");

    dialogs.Answer(kConfirm, "インターネット掲示板です。", "はい").Answer(kConfirm, "分けられて送られます。", "はい");
    ExpectStory("掲示します。");
    Click(*screen, "決めた");
    Click(*screen, "見よう");
    EXPECT_THAT(Titles(), ElementsAre("絵"));
}

TEST_F(BoardScreen, AnUploadDropsThePrefixAndFailsWithoutAStory) {
    LogIn(kit::kPupil);
    const Sjis note = Sjis::FromBytes(kit::NoteBuilder("一").Encode());
    const Path file = temp.Put("A.NTD", Sjis::Repeat('x', 256) + note);
    CPostProgressDlg upload(nullptr, state.link);
    ExpectStory("掲示します。");
    EXPECT_TRUE(upload.Send(file, "全校", NewPostRecord("一")));
    EXPECT_EQ(*ReadText(school.NetworkPath() / "BBS/B0001/B0000001.NTD"), note);

    dialogs.Answer("エラー", "もう一度おくりますか？", "はい").Answer("エラー", "いいえ");
    EXPECT_FALSE(upload.Send(temp / "MISSING.NTD", "全校", NewPostRecord("二")));
    dialogs.Answer("確認", "掲示するのに失敗しました。", "OK");
    EXPECT_FALSE(upload.Send(file, "ない板", NewPostRecord("三")));

    school.KillServer();
    dialogs.Answer("先生を呼んでください。", "はい").Answer("確認", "掲示するのに失敗しました。", "OK");
    EXPECT_FALSE(upload.Send(file, "全校", NewPostRecord("四")));
}

}  // namespace
}  // namespace kuralim::client
