#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QSlider>
#include <QTest>

#include "devices/file_player.h"
#include "devices/sound_player.h"
#include "devices/video_bar.h"
#include "kit/media.h"
#include "kit/places.h"
#include "kit/qt/widgets.h"

namespace kuralim::desktop {
namespace {

using namespace std::chrono_literals;
using kit::ProcessEventsUntil;

class Media : public testing::Test {
protected:
    kit::ScratchFolder folder;
    QWidget view;
};

TEST_F(Media, SoundMusicAndVideoPlayToTheirEnd) {
    for (const Path& file : {folder.Put("音 #1.WAV", kit::MakeWav()), folder.Put("A.MID", kit::MakeMidi()),
                             folder.Put("A.AVI", kit::MakeAvi())}) {
        MediaPlayer player;
        std::optional<bool> completed;
        player.onEnd = [&](bool result) { completed = result; };
        ASSERT_TRUE(player.Open(file) && player.Play()) << file;
        ASSERT_TRUE(ProcessEventsUntil([&] { return completed.has_value(); })) << file;
        EXPECT_TRUE(*completed) << file;
    }
}

TEST_F(Media, PlaylistsAndDamagedFilesAreRefused) {
    const Path sound = folder.Put("A.WAV", kit::MakeWav());
    MediaPlayer player;
    EXPECT_FALSE(player.Open(folder.Put("B.WAV", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + sound.Text())));
    EXPECT_FALSE(player.Open(folder.Put("C.AVI", Slice(kit::MakeAvi(), 0, 100))));
    EXPECT_FALSE(player.Open(folder / "MISSING.WAV"));
    EXPECT_TRUE(ReadVideoStill(sound).isNull());
}

TEST_F(Media, StillIsTheFrameAtThatTime) {
    const Path video = folder.Put("A.AVI", kit::MakeAvi(30, 62, 40));
    EXPECT_EQ(ReadVideoStill(video).size(), QSize(62, 40));
    EXPECT_EQ(ReadVideoStill(video, 2s).pixel(61, 39), qRgb(kit::AviFrameRed(20), 160, 220));
    EXPECT_EQ(ReadVideoStill(video, 9s).pixel(0, 0), qRgb(kit::AviFrameRed(0), 160, 220));
}

TEST_F(Media, MusicPlaysTwiceAndThenTurnsThePage) {
    for (const Path& file : {folder.Put("A.WAV", kit::MakeWav(500ms)), folder.Put("A.MID", kit::MakeMidi(2))}) {
        CSoundPlayer player;
        std::string notices;
        player.onNextPage = [&] { notices += "next "; };
        player.onEnded = [&] { notices += "end"; };
        ASSERT_TRUE(player.Play(file, 2 | kTurnPageAfterMusic));
        QElapsedTimer time;
        time.start();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !player.IsPlaying(); }));
        EXPECT_GT(time.elapsed(), 850) << file;
        EXPECT_EQ(notices, "next end");
    }
}

TEST_F(Media, ButtonSoundsNeverTakeTheMusicSlot) {
    const Path sound = folder.Put("A.WAV", kit::MakeWav());
    CSoundSlots sounds;
    for (const int expected : {0, 1, 2, 3, CSoundSlots::kNotPlayed}) {
        EXPECT_EQ(sounds.Play(sound), expected);
    }
    EXPECT_EQ(sounds.Play(sound, CSoundSlots::kMusicSlot, kPlayEndlessly), CSoundSlots::kMusicSlot);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !sounds.IsPlaying(0) && !sounds.IsPlaying(3); }));
    EXPECT_EQ(sounds.Play(sound, CSoundSlots::kMusicSlot), CSoundSlots::kNotPlayed);
}

TEST_F(Media, VideoWindowIsScaledAndClosingItEndsThePlayback) {
    CDirectShowPlayer player;
    int ends = 0;
    player.onEnded = [&] { ++ends; };
    player.SetScale(1.5);
    ASSERT_TRUE(player.PlayFile(folder.Put("CLIP.AVI", kit::MakeAvi(600)), &view, false));
    QWidget* window = view.findChild<QWidget*>();
    EXPECT_EQ(window->windowTitle(), "CLIP.AVI");
    EXPECT_EQ(window->size(), QSize(96, 72));
    window->close();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(Media, VideoBarSizes) {
    CVideoBarDlg bar(&view);
    ASSERT_TRUE(bar.Open(folder.Put("A.AVI", kit::MakeAvi(1, 400, 100))));
    EXPECT_EQ(bar.size(), QSize(322, 104));
    bar.SetOptions(kVideoSeekBar);
    bar.Layout({322, 123}, false, 2.0);
    EXPECT_EQ(bar.size(), QSize(644, 246));
    EXPECT_EQ(bar.HitTest({300, 240}, false), CVideoBarDlg::Band::Bottom);
    EXPECT_EQ(bar.HitTest({5, 50}, true), CVideoBarDlg::Band::Side);
    EXPECT_EQ(bar.HitTest({5, 50}, false), CVideoBarDlg::Band::None);

    const pictures::StampScales factors("1,25,100,400");
    EXPECT_EQ(bar.ZoomStep(factors, {618, 395}, true), std::nullopt);
    EXPECT_EQ(bar.ZoomStep(factors, {618, 395}, false), QSize(162, 83));
    EXPECT_EQ(bar.ZoomStep(factors, {618, 395}, false), std::nullopt);
}

TEST_F(Media, VideoBarPlaysPausesSeeksAndReturnsToItsStill) {
    view.resize(200, 170);
    CVideoBarDlg bar(&view);
    bar.SetOptions(kVideoSeekBar | kVideoAutoStart);
    ASSERT_TRUE(bar.Open(folder.Put("A.AVI", kit::MakeAvi(60, 160, 120))));
    bar.show();
    view.show();
    const auto red = [&] { return qRed(bar.grab().toImage().pixel(20, 20)); };
    bar.AutoStart();
    ASSERT_TRUE(ProcessEventsUntil([&] { return red() > 0; }));
    kit::Click(bar, "一時停止");
    EXPECT_EQ(bar.GetState(), CVideoBarDlg::State::Paused);

    auto& seekBar = kit::Control<QSlider>(bar, "シークバー");
    QTest::mouseClick(&seekBar, Qt::LeftButton, {}, {seekBar.width() * 9 / 10, 5});
    ASSERT_TRUE(ProcessEventsUntil([&] { return red() >= kit::AviFrameRed(50); }));
    kit::SaveScreenshot(view, "video-bar");
    kit::Click(bar, "再生");
    ASSERT_TRUE(ProcessEventsUntil([&] { return bar.GetState() == CVideoBarDlg::State::Stopped; }));
    EXPECT_EQ(red(), 0);
    EXPECT_EQ(seekBar.value(), 0);
}

}  // namespace
}  // namespace kuralim::desktop
