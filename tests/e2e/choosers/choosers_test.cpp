#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QPainter>
#include <chrono>

#include "base/files.h"
#include "base/format.h"
#include "base/profile.h"
#include "desktop/look.h"
#include "devices/video_bar.h"
#include "formats/note/reader.h"
#include "kit/media.h"
#include "kit/note_builder.h"
#include "kit/places.h"
#include "kit/qt/virtual_desktop.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"

namespace kuralim {
namespace {

const QString kEditor = "rivorar";
const QString kPictureChooser = "どの絵・写真にする？";

class EditorChoosers : public testing::Test {
protected:
    EditorChoosers() {
        home.Put("KRDESKCL.INI", Format("[Config]\r\nNoteDataPath=%s\r\n[Editer]\r\nObjectLibPath=%s\r\n"
                                        "MinnaFBakup=ON\r\nMinnaFBakupPath=%s\r\n",
                                        server.Root(), server / "LIB", server / "BACKUP"));
        temp.Put("LOGIN.DAT", "[Config]\r\nUserID=000012\r\nUserName=山田 花子\r\nClasID=30105\r\nSizeMode=1\r\n");
    }

    void PutPicture(const Path& file, const QString& artwork) const {
        QImage picture(200, 150, QImage::Format_RGB32);
        picture.fill(desktop::colour::kSky);
        QPainter painter(&picture);
        desktop::DrawPicture(painter, artwork, picture.rect());
        painter.end();
        picture.save(ToQtPath(server.Put(file, Sjis())), "PNG");
    }

    kit::DesktopWindow Open(const kit::NoteBuilder& note) {
        program.emplace(
            screen.Start("KRWRITE", {"-N1", ToQtPath(note.Save(server / "NOTED01.NTD"))}, home.Root(), temp.Root()));
        return screen.Window(kEditor).WaitForText("あさがお");
    }

    kit::ScratchFolder home;
    kit::ScratchFolder temp;
    kit::ScratchFolder server;
    kit::VirtualDesktop screen;
    std::optional<kit::DesktopProgram> program;
};

TEST_F(EditorChoosers, APictureOfEveryonesFolderIsInsertedAndThenDeleted) {
    PutPicture("LIB/いぬ/happy.png", "mascot/happy");
    PutPicture("LIB/いぬ/hello.png", "mascot/hello");
    PutPicture("LIB/いぬ/HELLO.PNG.smn", "mascot/face");
    auto editor = Open(kit::NoteBuilder("あさがお"));

    editor.Click("マルチメディア").Click("絵・写真を入れよう");
    screen.Window(kPictureChooser).DoubleClick("いぬ").Click("HAPPY.PNG").Screenshot("chooser").Click("決めた");
    editor.WaitUntilActive().Screenshot("chooser-inserted").Click("マルチメディア").Click("絵・写真を入れよう");
    screen.Window(kPictureChooser).WaitForText("HELLO.PNG").Click("やめる");

    editor.Click("フォルダ").Click("みんなのフォルダを整理しよう");
    screen.Window("みんなのフォルダの整理").DoubleClick("いぬ").DoubleClick("HELLO.PNG");
    screen.Window("HELLO.PNG").Screenshot("chooser-preview").Click("消す");
    screen.Window("確認*").WaitForText("このファイルを消します").Click("はい");
    EXPECT_TRUE(kit::WaitUntil([&] { return ListFiles(server / "LIB/いぬ").size() == 1; }));
    EXPECT_TRUE(IsFile(server / "BACKUP/HELLO.PNG"));
    EXPECT_EQ(Profile(server / "BACKUP/HELLO.LOG").Get("DeleteLog", "Name"), "山田 花子");
}

TEST_F(EditorChoosers, MusicTurnsThePageToAnEmbeddedVideo) {
    constexpr std::chrono::milliseconds kSong(1200);
    server.Put("LIB/song.wav", kit::MakeWav(kSong));
    auto editor =
        Open(kit::NoteBuilder("あさがお").NewPage().Video("AVI", kit::MakeAvi(900), 202, 193, desktop::kVideoSeekBar));

    editor.Click("マルチメディア").Click("バックに音楽を入れよう");
    screen.Window("どの音楽をバックに入れる？").DoubleClick("SONG.WAV");
    auto question = screen.Window("音楽を何回ならす？");
    question.Choose("回数", " ２回").Click("音楽が終わったら*").Click("次へ");
    QElapsedTimer turning;
    turning.start();
    editor.Click("読もう").WaitForText("シークバー");
    EXPECT_GE(turning.elapsed(), 2 * kSong.count() - 200) << "the page turns after the second playing";
    editor.Screenshot("video-page").Click("再生");
    EXPECT_TRUE(kit::WaitUntil([&] { return editor.IsEnabled("一時停止"); }));
    editor.Click("一時停止").ClickAt("シークバー", {150, 9}).Screenshot("video-paused").Click("停止");
    EXPECT_TRUE(kit::WaitUntil([&] { return !editor.IsEnabled("一時停止"); }));

    editor.Click("文を書こう").Click("終わり");
    screen.Window("確認（かくにん）").WaitForText("書くのを終わります").Click("はい");
    ASSERT_EQ(program->WaitForExit(), 0);
    const std::optional<NoteMusic> music = NoteReader(server / "NOTED01.NTD").ReadPage(1).page.music;
    ASSERT_TRUE(music);
    EXPECT_EQ(music->repeat, 2 | NoteMusic::kTurnPageAtEnd);
}

}  // namespace
}  // namespace kuralim
