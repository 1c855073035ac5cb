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

// Everyone's folder may come after the editor started, as a late mount, in another case than the settings spell it:
// a picture that a pupil puts there as a link or a second name of a teacher's picture goes into no note.
TEST_F(EditorChoosers, APictureLinkedElsewhereInEveryonesFolderThatCameLaterIsNotInserted) {
    const kit::ScratchFolder disk;
    home.Put("KRDESKCL.INI",
             Format("[Config]\r\nNoteDataPath=%s\r\n[Editer]\r\nObjectLibPath=%s\r\n", server.Root(), disk / "LIB"));
    const auto put = [&](const Path& file, const QString& artwork) {
        PutPicture("picture.png", artwork);
        EXPECT_TRUE(MakeFolders(file.Parent()) && MoveFile(server / "picture.png", file));
        return file;
    };
    const Path secret = put(disk / "teachers/secret.png", "mascot/face");
    const Bytes secretBytes = *ReadFile(secret);
    put(disk / "late/いぬ/happy.png", "mascot/happy");
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
        const Path placed = disk / "late/いぬ/placed.png";
        RemoveFile(placed).Ignore();
        ASSERT_TRUE(symbolic ? MakeLink(placed, secret).Ok()
                             : ::link(secret.Native().c_str(), placed.Native().c_str()) == 0);
        auto editor = Open(kit::NoteBuilder("あさがお"));
        // The folder comes as "lib" for the setting's "LIB".
        ASSERT_TRUE(MoveFile(disk / "late", disk / "lib"));
        editor.Click("マルチメディア").Click("絵・写真を入れよう");
        screen.Window(kPictureChooser).DoubleClick("いぬ").Click("PLACED.PNG").Click("決めた");
        screen.Window("確認（かくにん）")
            .WaitForText("ノートでは扱えないイメージです。")
            .Screenshot(symbolic ? "chooser-late-link" : "chooser-late-hard-link")
            .Click("はい");
        editor.WaitUntilActive().Click("終わり");
        screen.Window("確認（かくにん）").WaitForText("書くのを終わります").Click("はい");
        EXPECT_EQ(program->WaitForExit(), 0);
        EXPECT_EQ(AsChars(*ReadFile(server / "NOTED01.NTD")).find(AsChars(Slice(secretBytes, 100, 64))),
                  std::string_view::npos);
        ASSERT_TRUE(MoveFile(disk / "lib", disk / "late"));
    }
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
