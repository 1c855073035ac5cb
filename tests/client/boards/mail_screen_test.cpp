#include <QComboBox>
#include <QLineEdit>

#include "base/files.h"
#include "client/boards/mail/delivery_date_dialog.h"
#include "client/boards/mail/mail_box_screen.h"
#include "client/shell/transfer/note_download.h"
#include "formats/note/reader.h"
#include "kit/qt/sample_pictures.h"
#include "kit/scripted_server.h"
#include "screen_test.h"

namespace kuralim::client {
namespace {

using kit::Choose;
using kit::Click;
using testing::ElementsAre;

class MailScreen : public ScreenTest {
protected:
    MailScreen() { LogIn(kit::kPupil); }

    void Receive(const Sjis& title) {
        kit::ProtocolClient classmate = school.Login(kit::kClassmate);
        classmate.SendMail({{"TITL", title}, {"TOB", "30101"}}, kit::NoteBuilder(title).Encode());
        classmate.Logout();
    }

    void Open() { screen.emplace(nullptr, state).show(); }

    std::optional<CMailBoxDlg> screen;
};

TEST_F(MailScreen, MailIsCopiedIntoTheOpenFolderAndThrownAway) {
    state.currentNoteFolder = state.noteRoot / "発表";
    ASSERT_TRUE(MakeFolder(state.currentNoteFolder));
    Open();
    Receive("おたより");
    Click(*screen, "新しい手紙はありません");
    Click(*screen, "その他");
    dialogs.Answer(kConfirm, "のコピーをディスク「発表」に", "はい");
    ExpectNotice("をディスクにコピーしました。");
    Click(*screen, "決めた");
    EXPECT_EQ(ReadNoteHeader(state.currentNoteFolder / "NOTED00.NTD")->Title(), "おたより");

    Click(*screen, "すてよう");
    dialogs.Answer(kConfirm, "『おたより』\nをすてます。", "はい");
    ExpectNotice("をすてました。");
    kit::PressKey(*screen, Qt::Key_Delete);
    EXPECT_THAT(kit::ItemTexts(*screen, "手紙"), ElementsAre("手紙はとどいていません。"));
}

TEST_F(MailScreen, AMailWhoseNoteIsGoneIsReportedAndLeavesNoFile) {
    Receive("おたより");
    ASSERT_TRUE(RemoveTree(school.NetworkPath() / "MAIL"));
    Open();
    dialogs.Answer(kConfirm, "このメールを読む事ができません。", "はい");
    Click(*screen, "決めた");
    Click(*screen, "その他");
    dialogs.Answer(kConfirm, "はい").Answer("エラー", "コピーもとファイルがオープンできません。", "OK");
    Click(*screen, "決めた");
    EXPECT_TRUE(ListFiles(state.noteRoot).empty());
}

TEST_F(MailScreen, AMailIsNotReportedThrownAwayWhenTheServerIsGone) {
    Receive("おたより");
    Open();
    Click(*screen, "その他");
    Click(*screen, "すてよう");
    school.KillServer();
    dialogs.Answer(kConfirm, "『おたより』\nをすてます。", "はい").Answer("先生を呼んでください。", "はい");
    Click(*screen, "決めた");
    EXPECT_TRUE(dialogs.IsDone());
}

TEST_F(MailScreen, ACopyThatTheNetworkCutsShortLeavesNoFile) {
    const Bytes note = kit::NoteBuilder("おたより").Encode();
    kit::ScriptedServer peer({{"030 OK", Sjis::FromBytes(Slice(note, 0, note.size() / 2))}});
    ASSERT_EQ(state.link.NetConnect("127.0.0.1", peer.Port()), ServerLink::Connection::Connected);
    dialogs.Answer("先生を呼んでください。", "はい");
    EXPECT_EQ(DownloadNote(state, CommandLine(CommandCode::MailReceiveCopy, "M0000001")), Download::Incomplete);
    EXPECT_TRUE(ListFiles(state.currentNoteFolder).empty());
}

TEST_F(MailScreen, ATypedAddressIsCheckedAndItsMarkSparesTheQuestion) {
    kit::NoteBuilder("絵").Picture(kit::ArtworkPng("common/star", 40)).Save(state.noteRoot / "NOTED00.NTD");
    Open();
    Click(*screen, "送ろう");
    Click(*screen, "決めた");
    Choose(*screen, "あて先", "インターネット");
    dialogs.Answer(kConfirm, "アドレス帳のところをクリックして", "はい");
    Click(*screen, "ポストへ");

    Choose(*screen, "アドレス帳", "メールアドレス");
    for (const auto& [typed, message, answer] : {std::tuple("ク", "からっぽです。", "はい"),
                                                 {"たろう@a.example", "正しくありません。", "はい"},
                                                 {"taro@a.example", "それでも送っていいですか？", "やめる"}}) {
        kit::Enter(*screen, "どこへ", typed);
        dialogs.Answer(kConfirm, message, answer);
        Click(*screen, "ポストへ");
    }
    kit::Enter(*screen, "どこへ", "クｔａｒｏ＠a,example");
    kit::Enter(*screen, "手紙の題名", "こんにちは");
    ExpectStory("手紙を送ります。");
    Click(*screen, "ポストへ");

    const auto spooled = ListFiles(school.SpoolPath() / "SEND", "*.HDR");
    ASSERT_EQ(spooled.size(), 1U);
    const CTagRecord header = CTagRecord::From(*ReadText(spooled[0].path));
    EXPECT_EQ(header.Get("TOXI"), "taro@a.example");
    EXPECT_EQ(header.Get("MAIL"), "こんにちは");
    EXPECT_EQ(header.Get("ENV"), "1");
}

TEST_F(MailScreen, AnUnknownReceiverIsRefusedBeforeTheNoteIsSent) {
    const Path note = kit::NoteBuilder().Save(temp / "A.NTD");
    dialogs.Answer("確認", "送り先がまちがっています。", "OK");
    EXPECT_FALSE(CMailSendDlg(nullptr, state.link).Send(note, {.destination = TagEntry("TOB", "30199")}));
    EXPECT_TRUE(state.link.AskRecords(CommandLine(CommandCode::MailList)));
}

TEST(DeliveryDate, BeginsTomorrowAndReachesSixSchoolYears) {
    struct Case {
        LocalTime today;
        Sjis earliest;
        int years;
    };
    for (const Case& each : std::vector<Case>{
             {{2026, 12, 31}, "20270101", 6}, {{2028, 2, 28}, "20280229", 6}, {{2027, 3, 31}, "20270401", 7}}) {
        kit::DialogDriver dialogs;
        dialogs.Work("配達日の指定", [&](QWidget& box) {
            EXPECT_EQ(kit::Control<QComboBox>(box, "年").count(), each.years);
            Click(box, "配達日に　3年1組2番の人に配達");
            Click(box, "決めた");
        });
        const auto mail = CDeliveryDateDlg(nullptr, {3, 1, 2, "林"}, ManualClock(each.today)).Ask();
        EXPECT_EQ(mail->HeaderRecord("t"), "HEADTITL001tTOB 00530102SDTE008" + each.earliest + "++++");
    }
}

}  // namespace
}  // namespace kuralim::client
