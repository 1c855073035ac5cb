#include <QLabel>
#include <QTabBar>

#include "choosers/test_host.h"
#include "desktop/clipboard.h"
#include "editor/dialogs/add_note_dialog.h"
#include "editor/dialogs/clipboard_text.h"
#include "editor/dialogs/dialog_fixture.h"
#include "editor/dialogs/media_option_dialogs.h"
#include "editor/dialogs/sound_chooser.h"
#include "formats/note/header.h"

namespace kuralim::editor {
namespace {

using namespace kit;

constexpr char kAddCaption[] = "どのノート・メールを加える？";
constexpr char kTurnPage[] = "音楽が終わったら自動で次のページへジャンプ";

class InsertDialogs : public DialogFixture {
protected:
    Path PutNote(const Path& name, const Sjis& title, int year) const {
        NoteHeader header;
        header.Set(NoteField::Title, title);
        header.SetPageCount(2);
        header.StampTime({year, 4, 1});
        return folder.Put(name, header.View());
    }

    /// The display area of the clipboard viewer.
    QImage ViewClipboard(const choosers::CClipboardViewDlg::TextPainter& painter, bool preferPictures) {
        QImage board;
        dialogs.Work("クリップボード", [&](QWidget& box) {
            board = Control<QLabel>(box, "クリップボードの内容").pixmap().toImage();
            SaveScreenshot(box, "clipboard");
            Click(box, "見た");
        });
        choosers::CClipboardViewDlg(nullptr, painter, preferPictures).Run();
        return board.copy(39, 47, 274, 298);
    }

    const NoteFolders folders{folder / "NOTE", {}, folder / "MAIL"};
};

TEST_F(InsertDialogs, MailIsAddedBeforeTheCurrentPage) {
    PutNote("NOTE/A.NTD", "ふるい", 1999);
    PutNote("NOTE/b.ntd", "あたらしい", 2001);
    folder.Put("NOTE/C.NTD", "NOTE but short");
    folder.Put("NOTE/りか/x", "x");
    const Path mail = PutNote("MAIL/M1.NTD", "おたより", 2026);

    dialogs.Work(kAddCaption, [](QWidget& box) {
        EXPECT_EQ(ItemTexts(box, "題名"), (QStringList{"りか", "あたらしい", "ふるい"}));
        SaveScreenshot(box, "add-note");
        Click(box, "決めた");
        EXPECT_EQ(ItemTexts(box, "題名"), QStringList{""});
        Control<QTabBar>(box, "ノート・メール").setCurrentIndex(1);
        Click(box, "決めた");
    });
    const auto yesWithCtrl = [](QWidget& box) {
        SaveScreenshot(box, "add-note-question");
        Click(box, "はい", Qt::ControlModifier);
    };
    dialogs.Work(ToQt(words.Caption()), yesWithCtrl);
    Expect(MessageId::InsertBeforePage, "やめる");
    dialogs.Answer(kAddCaption, "メールをえらんで", "決めた");
    dialogs.Work(ToQt(words.Caption()), yesWithCtrl);
    Expect(MessageId::InsertBeforePage);
    const std::optional<NoteToAdd> chosen = CAddNoteDlg(messages, folders).Run();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->file, mail);
    EXPECT_TRUE(chosen->beforeCurrentPage);
}

TEST_F(InsertDialogs, EmptyNoteAndMailFoldersAreExplained) {
    Expect(MessageId::NoOtherNoteOnDisk);
    EXPECT_FALSE(CAddNoteDlg(messages, folders).Run());

    PutNote("NOTE/A.NTD", "ノート", 2026);
    dialogs.Work(kAddCaption, [](QWidget& box) {
        auto& tabs = Control<QTabBar>(box, "ノート・メール");
        tabs.setCurrentIndex(1);
        EXPECT_EQ(tabs.currentIndex(), 0);
        Click(box, "やめる");
    });
    Expect(MessageId::NoMailToAdd);
    EXPECT_FALSE(CAddNoteDlg(messages, folders).Run());
}

TEST_F(InsertDialogs, MusicAndVideoOptionsBecomeTheirBytes) {
    const auto music = [&](const QString& count) {
        dialogs.Work("音楽を何回ならす？", [&](QWidget& box) {
            Click(box, kTurnPage);
            if (!count.isEmpty()) {
                Choose(box, "回数", count);
            }
            SaveScreenshot(box, "music-repeat");
            Click(box, "次へ");
        });
        return CMusicRepeatDlg(nullptr, DeskSettings(), 0, 2).Run();
    };
    EXPECT_EQ(music("ずっと"), 127);
    EXPECT_EQ(music({}), 0x81);
    EXPECT_EQ(music(" ３回"), 0x83);

    const auto video = [&](const QStringList& clicks) {
        dialogs.Work("どのようにビデオを入れる？", [&](QWidget& box) {
            SaveScreenshot(box, "video-insert");
            for (const QString& control : clicks + QStringList{"次へ"}) {
                Click(box, control);
            }
        });
        return CVideoInsertDlg(nullptr).Run();
    };
    EXPECT_EQ(video({}), (VideoInsertion{true, 4}));
    EXPECT_EQ(video({"自動スタート", "シークバー付き"}), (VideoInsertion{true, 1}));
    EXPECT_EQ(video({"自動スタート", "ビデオボタン"}), (VideoInsertion{false, 0}));
}

TEST_F(InsertDialogs, ObjectToolGivesItsFileOnlyForBackgroundMusic) {
    choosers::TestHost host;
    host.Set("ObjToolM", "recorder");
    host.Set("ObjExtM", "wav");
    host.school.Put("LIB/BAD.WAV", "#!/bin/sh");
    host.school.Put("LIB/うた/x", "x");
    const auto record = [](const ObjectTool& tool) { return std::optional<Path>(tool.command + tool.extension); };

    dialogs.Work("どれを音ボタンにする？", [](QWidget& box) {
        ClickItem(box, "ファイル", "うた");
        EXPECT_FALSE(Control(box, "どんな内容？").isEnabled());
        ClickItem(box, "ファイル", "BAD.WAV");
        Click(box, "どんな内容？");
        SaveScreenshot(box, "sound-chooser");
        Click(box, "OBJ");
    });
    CSoundChooserDlg button(host, nullptr, CSoundChooserDlg::Mode::SoundButton, record);
    EXPECT_EQ(button.Run(), choosers::Choice::File);
    EXPECT_EQ(button.GetChosenFile(), Path());

    dialogs.Answer("どの音楽をバックに入れる？", "OBJ");
    CSoundChooserDlg music(host, nullptr, CSoundChooserDlg::Mode::BackgroundMusic, record);
    EXPECT_EQ(music.Run(), choosers::Choice::File);
    EXPECT_EQ(music.GetChosenFile(), Path("recorder.WAV"));
}

TEST_F(InsertDialogs, ClipboardViewerPrefersWhatTheModeCanPaste) {
    const choosers::TestHost host;
    const Path clip = host.PutPicture("CLIP.BMP", {200, 40}, Qt::green);
    const auto painter = MakeClipboardTextPainter([&](int number) { return number == 3 ? clip : Path(); });
    QImage picture(548, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);

    desktop::PutOnClipboard({.text = "■\r\n■", .picture = picture});
    const QImage drawing = ViewClipboard(painter, true);
    EXPECT_EQ(drawing.pixelColor(270, 48), Qt::red);
    EXPECT_EQ(drawing.pixelColor(270, 50), Qt::white);
    EXPECT_EQ(ViewClipboard(painter, false).pixelColor(8, 24), Qt::black);
    EXPECT_EQ(ViewClipboard({}, false), drawing);

    // A linked square, a picture twice, a sound, and half a record.
    const Bytes styled{0, 0, 0, 0, 0x81, 0xA1, 0, 1, 0, 2, 100, 0,  //
                       0, 0, 0, 0, 3,    0,    0, 0, 0, 4, 0,   0,  //
                       0, 0, 0, 0, 3,    0,    0, 0, 0, 4, 0,   0,  //
                       0, 0, 0, 0, 0,    0,    0, 0, 0, 5, 0,   0,  //
                       0, 0, 0, 0, 0x41};
    desktop::PutOnClipboard({.text = "x", .styledText = styled});
    const QImage text = ViewClipboard(painter, false);
    EXPECT_EQ(text.pixelColor(8, 8), Qt::blue);
    EXPECT_EQ(text.pixelColor(210, 30), Qt::green);
    EXPECT_EQ(text.pixelColor(5, 70), Qt::green);
}

}  // namespace
}  // namespace kuralim::editor
