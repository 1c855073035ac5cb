#include <gmock/gmock.h>

#include <QDate>
#include <stdexcept>

#include "base/files.h"
#include "base/format.h"
#include "formats/client_files.h"
#include "formats/roster_file.h"
#include "formats/spool_set.h"
#include "formats/tagged_record.h"
#include "kit/note_builder.h"
#include "kit/qt/classroom.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"

namespace kuralim {
namespace {

using kit::DesktopWindow;

constexpr char kBoards[] = "電子掲示板";
constexpr char kMail[] = "電子メール";

/// The texts that differ between the two wordings of the client, which [System] School chooses.
struct Wording {
    const char* name;
    const char* school;
    const char* confirm;
    const char* reply;  ///< The viewer's reply button.
    const char* delivered;
    // The editor's, which it chooses from the same setting.
    const char* editorEnd;
    const char* editorConfirm;
};

constexpr Wording kHiragana{"Hiragana",       "0",      "確認(かくにん)",  "へんじを書こう",
                            "とどいたかな？", "終わり", "確認（かくにん）"};
constexpr Wording kKanji{"Kanji", "2", "確認", "返事を書こう", "届いたかな？", "終了", "確認"};

class BoardsAndMail : public testing::TestWithParam<Wording>, protected kit::Classroom {
protected:
    BoardsAndMail() : words(GetParam()) {
        if (!school.Client().Set("System", "School", Sjis::FromUtf8(words.school))) {
            throw std::runtime_error("cannot choose the wording");
        }
    }

    /// The screenshots of the kanji wording are named apart.
    QString Shot(const QString& name) const { return words.school == kKanji.school ? name + "-kanji" : name; }

    DesktopWindow Open(std::int32_t classNumber, const QString& screen) {
        LogIn(classNumber, Format("pc%d", classNumber)).Click(screen);
        return desktop.Window(screen);
    }

    void LogOut(DesktopWindow& screen) {
        screen.Click("終わり").WaitUntilClosed();
        desktop.Window("クラリム").Click("終わり").WaitUntilClosed();
    }

    void WriteNote(std::int32_t classNumber, const Sjis& title) {
        kit::NoteBuilder(title).Text("めが出ました。").Save(school.NoteFolder(classNumber) / "NOTED00.NTD");
    }

    /// Answers the note in the viewer, which closes, and leaves the editor at its last question.
    DesktopWindow Answer(const QString& viewer, const QString& editor) {
        desktop.Window(viewer).WaitUntilActive().Click(words.reply);
        desktop.Window("ノートの題名は？").Click("文を引用する。").Screenshot(Shot("reply-title")).Click("次へ");
        desktop.Window(editor).WaitUntilActive().Type("OK").Click(words.editorEnd);
        return desktop.Window(words.editorConfirm);
    }

    /// Waits until the picture story of an upload, which is over in seconds, has come and gone.
    void AwaitUpload(const QString& story, const std::function<bool()>& isStored) {
        ASSERT_TRUE(kit::WaitUntil(isStored));
        desktop.Screenshot(Shot("upload-" + story));
        ASSERT_TRUE(kit::WaitUntil([&] { return !desktop.HasWindow(story); }));
    }

    std::function<bool()> Logged(const Sjis& text) {
        return [this, text] { return school.EventLog().Contains(text); };
    }

    std::vector<FileInfo> Spooled(const Path& folder) { return ListFiles(school.SpoolPath() / folder, "*.Q"); }

    const Wording& words;
};

TEST_P(BoardsAndMail, APostIsReadAndAnsweredAndTheReplyStandsBelowIt) {
    WriteNote(kit::kPupil, "あさがお");
    DesktopWindow boards = Open(kit::kPupil, kBoards);
    boards.WaitForText("◆掲示はありません。")
        .Click("掲示しよう")
        .Click("あさがお")
        .Screenshot(Shot("board-note"))
        .Click("決めた");
    boards.Click("掲示板/３年１組").Screenshot(Shot("board-choose")).Click("決めた");
    AwaitUpload("掲示します。", Logged("あさがお"));
    LogOut(boards);

    Open(kit::kClassmate, kBoards);
    boards.Click("掲示板/３年１組").DoubleClick("あさがお");
    Answer("掲示を見よう*", "掲示の返事を書こう").Click("掲示して終わる");
    boards.WaitForText("　Re: あさがお").Screenshot(Shot("board-thread"));
    EXPECT_THAT(boards.Text().toStdString(), testing::ContainsRegex("\nあさがお\n(.|\n)*　Re: あさがお"));
}

TEST_P(BoardsAndMail, TheAuthorOfAPostFromAnotherSchoolIsKeptAndThankedByMail) {
    const TaggedRecord post{{"FILE", "B0000001"},
                            {"MSGI", "m1"},
                            {"TITL", "雪"},
                            {"ENV", "1"},
                            {"SCLN", "北小学校"},
                            {"SCLT", "0110000000"},
                            {"FRMX", "林<kita@a.example>"}};
    school.StopServer();
    school.Put(school.KuralimPath() / "BBS/B0001.INI",
               "[BBS2]\r\nEnd=1\r\nBBS0000001=99999,0," + *post.Build() + "\r\n");
    kit::NoteBuilder("雪").Text("つもりました。").Save(school.NetworkPath() / "BBS/B0001/B0000001.NTD");
    school.StartServer();

    DesktopWindow boards = Open(kit::kPupil, kBoards);
    boards.DoubleClick("雪");
    desktop.Window("掲示を見よう*").WaitUntilActive().Click("だれが書いたの？");
    desktop.Window("だれが書いたの？").Click("自分のｱﾄﾞﾚｽ帳に加える").Click("はい");
    Answer("掲示を見よう*", "掲示の返事を書こう").Click("お礼、ｱﾝｹｰﾄの回答").Click("送って終わる");
    AwaitUpload("手紙を送ります。", Logged("\"IMAIL\",\"SEND\""));

    const TaggedRecord header = TaggedRecord::From(*ReadText(Spooled("SEND").back().path.WithExtension(".HDR")));
    EXPECT_EQ(header.Get("TOXI"), "林<kita@a.example>");
    EXPECT_EQ(header.Get("IRPY"), "m1");
    LogOut(boards);
    EXPECT_EQ(school.Login(kit::kPupil).AskRecords("850 JIBUN_LIST").at(0).Get("MAIL"), "kita@a.example");
}

TEST_P(BoardsAndMail, ATeacherSetsAStickerAndRemovesTwoPostsAtOnce) {
    school.StopServer();
    ASSERT_TRUE(school.OfferStickers());
    school.StartServer();
    kit::ProtocolClient pupil = school.Login(kit::kPupil);
    for (const Sjis& title : Sjis("あさがおのかんさつ日記 うんどう会 遠足の思い出").Words()) {
        pupil.Post("全校", {{"TITL", title}}, kit::NoteBuilder(title).Encode());
    }
    DesktopWindow boards = Open(kit::kTeacher, kBoards);
    boards.Click("その他").Click("シール").DoubleClick("あさがおのかんさつ日記");
    desktop.Window("シールをはろう").Click("よくできました").Screenshot(Shot("sticker")).Click("決めた");
    boards.WaitForText("よくできました").Click("はずそう").Click("うんどう会").Click("遠足の思い出", "ctrl");
    boards.Screenshot(Shot("board-remove")).Press("Delete");
    desktop.Window(words.confirm)
        .WaitForText("まとめてはずします。")
        .Screenshot(Shot("board-remove-ask"))
        .Click("はい");
    EXPECT_TRUE(kit::WaitUntil([&] { return pupil.AskRecords("210 BBS-TOPIC 全校 0").size() == 1; }));
    EXPECT_EQ(pupil.AskRecords("210 BBS-TOPIC 全校 0").at(0).Get("EGG5"), "1");
}

TEST_P(BoardsAndMail, TheTitleBarSwitchesEveryWindowThroughTheSizes) {
    DesktopWindow boards = Open(kit::kPupil, kBoards);
    const auto switchesTo = [&](QSize size, SizeMode mode) {
        boards.DoubleClick("タイトルバー");
        EXPECT_TRUE(kit::WaitUntil([&] {
            return boards.Geometry().size() == size && desktop.Window("クラリム").Geometry() == boards.Geometry();
        }));
        EXPECT_EQ(ReadSessionFile(Temp("pc30101") / "LOGIN.DAT").sizeMode, mode);
        desktop.Screenshot(Shot(QString("board-size-%1").arg(size.width())));
    };
    switchesTo({800, 600}, SizeMode::Medium);
    switchesTo({1280, 1024}, SizeMode::FullScreen);
    switchesTo({640, 480}, SizeMode::Small);
}

TEST_P(BoardsAndMail, AMailIsReadAndAnsweredWhileADatedOneWaits) {
    WriteNote(kit::kPupil, "おたより");
    DesktopWindow mail = Open(kit::kPupil, kMail);
    const QString classmate = " 2番 " + ToQt(school.Member(kit::kClassmate).name);
    mail.Click("送ろう")
        .DoubleClick("おたより")
        .Choose("だれへ", classmate)
        .Screenshot(Shot("postcard"))
        .Click("ポストへ");
    AwaitUpload("手紙を送ります。", Logged("おたより"));
    mail.DoubleClick("おたより").Click("切手", "ctrl");
    desktop.Window("配達日の指定").Screenshot(Shot("delivery-date")).Click("決めた");
    AwaitUpload("手紙を送ります。", [&] { return Spooled("HOLD").size() == 1; });
    LogOut(mail);

    Open(kit::kClassmate, kMail);
    mail.WaitForText("新しい手紙があります").Screenshot(Shot("mail-received"));
    EXPECT_EQ(mail.Text().count("おたより"), 1);
    mail.DoubleClick("おたより");
    Answer("メールを読もう*", "メールの返事を書こう").Click("送って終わる");
    AwaitUpload("手紙を送ります。", Logged("\"SEND\",,30101,\"Re: おたより\""));
    LogOut(mail);

    Open(kit::kPupil, kMail);
    mail.WaitForText("Re: おたより")
        .Click("その他")
        .Click(words.delivered)
        .WaitForText("読まれた日")
        .Screenshot(Shot("mail-sent"));
    EXPECT_THAT(mail.Text().toStdString(), testing::ContainsRegex("\n[0-9]{2}\\.[0-9]{2}\\.[0-9]{2}(\n|$)"));
}

TEST_P(BoardsAndMail, ADatedMailToAPupilWhoLeavesReachesNobodyElseAndItsSenderSeesThat) {
    WriteNote(kit::kPupil, "おたより");
    DesktopWindow mail = Open(kit::kPupil, kMail);
    mail.Click("送ろう")
        .DoubleClick("おたより")
        .Choose("だれへ", " 2番 " + ToQt(school.Member(kit::kClassmate).name))
        .Click("切手", "ctrl");
    desktop.Window("配達日の指定").Click("決めた");
    AwaitUpload("手紙を送ります。", [&] { return Spooled("HOLD").size() == 1; });
    LogOut(mail);
    ASSERT_EQ(school.StopServer(), 0);

    // Its day comes after the new school year, when the classmate has left and a newcomer has the seat.
    const SpoolSet held = SpoolSet::List(school.SpoolPath() / "HOLD").at(0);
    TaggedRecord record = TaggedRecord::From(*held.ReadHeader());
    record["SDTE"] = Sjis::FromUtf8(QDate::currentDate().toString("yyyyMMdd").toStdString()) + record["SDTE"].Mid(8);
    school.Put(held.Header(), *record.Build());
    const Profile roster(school.Programs() / kRosterFileName);
    const Sjis leaver = UserKey(school.Member(kit::kClassmate).userId);
    RosterMember seat = RosterMember::Parse(leaver, roster.Get("Member", leaver));
    seat.key = UserKey(school.Member(kit::kClassmate).userId + 5000);
    ASSERT_TRUE(roster.Remove("Member", leaver));
    ASSERT_TRUE(roster.Set("Member", seat.key, seat.Value()));
    school.StartServer();

    Open(kit::kPupil, kMail);
    mail.Click("その他")
        .Click(words.delivered)
        .WaitForText("読まれた日")
        .WaitForText("×")
        .Screenshot(Shot("mail-undeliverable"));
    EXPECT_THAT(ListFiles(school.SpoolPath() / "HOLD"), testing::IsEmpty());
    EXPECT_THAT(ListFiles(school.NetworkPath() / "MAIL" / ("M" + seat.key.Mid(1))), testing::IsEmpty());
}

TEST_P(BoardsAndMail, AnAddressIsAddedRecommendedFoundAndMailed) {
    WriteNote(kit::kPupil, "おたより");
    DesktopWindow mail = Open(kit::kPupil, kMail);
    mail.Click("その他").Click("アドレス帳");
    DesktopWindow book = desktop.Window("電子メール　【みんなのアドレス帳】");
    book.Click("送り先を加える");
    DesktopWindow entry = desktop.Window("送り先");
    entry.Enter("送り先", "北小学校").Enter("読みがな", "きた").Enter("メールアドレス", "kita@a.example");
    entry.Choose("送り先の種類1", "小学校").Choose("種類2", "クラリム導入校").Choose("都道府県", "青森県");
    entry.Enter("区・市・町・村", "弘前市").Choose("情報1", "◆新しい情報");
    desktop.Window("情報をいれよう")
        .Enter("情報", "雪")
        .Enter("読みがな", "ゆき")
        .Screenshot(Shot("address-info"))
        .Click("決めた");
    entry.Screenshot(Shot("address-entry")).Click("決めた");
    desktop.Window(words.confirm).WaitForText("を加えました。").Screenshot(Shot("address-added")).Click("はい");
    book.Click("北小学校").Press("space");
    desktop.Window("｢おすすめ｣に加えよう")
        .Enter("おすすめの一言", "雪のことを教えてくれます")
        .Screenshot(Shot("recommend"))
        .Click("決めた");
    book.WaitUntilActive().Screenshot(Shot("address-manage")).Click("やめる").WaitUntilClosed();

    mail.Click("送ろう")
        .DoubleClick("おたより")
        .Choose("あて先", "インターネット")
        .Choose("アドレス帳", "みんなのアドレス帳");
    book.WaitForText("雪のことを教えてくれます").Screenshot(Shot("address-recommended"));
    book.Click("情報").WaitForText("雪 (ゆき)").WaitForText("kita@a.example").Screenshot(Shot("address-keyword"));
    book.Click("ところ").Click("北海道").WaitForText("ありません");
    const QSize map = book.Geometry("地図").size();
    const int side = std::min(map.width(), map.height());
    const QPoint tohoku(map.width() / 2 + side * 55 / 300, map.height() / 2 - side * 25 / 300);
    book.ClickAt("地図", tohoku).Click("北小学校").Screenshot(Shot("address-map")).Click("決めた");
    mail.WaitForText("kita@a.example").Screenshot(Shot("postcard-internet")).Click("ポストへ");

    ASSERT_TRUE(kit::WaitUntil(Logged("\"IMAIL\",\"SEND\"")));
    const TaggedRecord header = TaggedRecord::From(*ReadText(Spooled("SEND").back().path.WithExtension(".HDR")));
    EXPECT_EQ(header.Get("TOXI"), "青森県弘前市 北小<kita@a.example>");
    EXPECT_EQ(header.Get("MAIL"), "おたより");
}

class BoardsWithoutAWindowManager : public testing::Test, protected kit::Classroom {};

// The story of an upload covers a window of its own colours: where no window manager frames it, it draws its frame.
TEST_F(BoardsWithoutAWindowManager, TheStoryOfAnUploadIsFramed) {
    kit::NoteBuilder("あさがお").Text("めが出ました。").Save(school.NoteFolder(kit::kPupil) / "NOTED00.NTD");
    kit::VirtualDesktop bare({1280, 1024}, kit::VirtualDesktop::WindowManager::None);
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    StartOn(bare, "KRDESK", {QString::number(kit::kPupil)}, "pc1");
    bare.Window("クラリム").WaitForText(ToQt(school.Member(kit::kPupil).name)).Click(kBoards);
    DesktopWindow boards = bare.Window(kBoards);
    boards.WaitForText("◆掲示はありません。").Click("掲示しよう").Click("あさがお").Click("決めた");
    boards.Click("掲示板/３年１組").Click("決めた");
    const QImage story = bare.Window("掲示します。").Grab();
    ASSERT_FALSE(story.isNull());
    const int w = story.width();
    const int h = story.height();
    for (const QPoint edge : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)}) {
        EXPECT_EQ(story.pixelColor(edge).name().toStdString(), "#1b807a") << edge.x() << "," << edge.y();
    }
    ASSERT_TRUE(kit::WaitUntil([&] { return !bare.HasWindow("掲示します。"); }));
}

INSTANTIATE_TEST_SUITE_P(Wordings, BoardsAndMail, testing::Values(kHiragana, kKanji),
                         [](const testing::TestParamInfo<Wording>& info) { return info.param.name; });

}  // namespace
}  // namespace kuralim
