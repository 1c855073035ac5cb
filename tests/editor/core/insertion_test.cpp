#include <unistd.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>

#include "base/files.h"
#include "editor/core/commands/insertion.h"
#include "editor_fixture.h"
#include "kit/failing_disk.h"
#include "kit/gif_builder.h"
#include "kit/media.h"
#include "kit/metafile_builder.h"
#include "kit/run_of_its_own.h"
#include "pictures/picture.h"
#include "pictures/qt_text.h"

namespace kuralim::editor {
namespace {

using InsertionTest = EditorTest;

TEST_F(InsertionTest, FilesOfEveryKindReachTheSavedNote) {
    ASSERT_TRUE(Start());
    InsertFile(*app, server.Put("utf8.txt", AsBytes("いち\nに\r\n")));
    InsertFile(*app, server.Put("sjis.txt", "さん"));
    InsertFile(*app, server.Put("wide.png", MakePng({640, 240})));
    InsertFile(*app, server / "wide.png", InsertAs::Button);
    InsertFile(*app, server.Put("a.wav", kit::MakeWav()));
    InsertFile(*app, server.Put("a.midi", kit::MakeMidi()));
    InsertFile(*app, server.Put("a.avi", kit::MakeAvi()));
    InsertFile(*app, server / "a.avi", InsertAs::VideoInPage, NoteObject::kSeekBar);
    SetBackgroundMusic(*app, server / "a.midi", 3);
    EXPECT_EQ(app->Doc().Objects().ObjectSize(Text().Grid().CellAt({2, 2})), QSize(320, 120));
    Finish();

    EXPECT_EQ(SavedText(), "いち\nに\nさん******");
    const NotePage page = SavedNote().pages.at(0);
    const std::vector<NoteObject> objects = DecodePageText(page).objects;
    std::vector<ObjectKind> kinds;
    std::ranges::transform(objects, std::back_inserter(kinds), &NoteObject::Kind);
    using enum ObjectKind;
    EXPECT_EQ(kinds, (std::vector{Picture, Other, Sound, Midi, Movie, Video}));
    EXPECT_EQ(QSize(objects.back().width, objects.back().height), QSize(66, 91));
    EXPECT_EQ(page.music->repeat, 3);
}

// A still comes in as the chooser showed it, its image alone, however large its logical screen and wherever on it the
// image lies; on a page it would otherwise take the room of that screen.
TEST_F(InsertionTest, AStillGifComesInAsItsImage) {
    ASSERT_TRUE(Start());
    const Bytes onAHugeScreen =
        kit::BuildGif(3000, 3000, {0xFF0000}, {{.left = 9, .width = 64, .height = 48, .indices = {0}}});
    const Bytes placed =
        kit::BuildGif(100, 80, {0xFF0000}, {{.left = 10, .top = 10, .width = 40, .height = 30, .indices = {0}}});
    EXPECT_TRUE(InsertFile(*app, server.Put("small.gif", onAHugeScreen)));
    EXPECT_TRUE(InsertFile(*app, server.Put("placed.gif", placed)));
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_EQ(app->Doc().Objects().ObjectSize(Text().Grid().CellAt({0, 0})), QSize(64, 48));
    EXPECT_EQ(app->Doc().Objects().ObjectSize(Text().Grid().CellAt({1, 0})), QSize(40, 30));
    Finish();
    const std::vector<NoteObject> objects = DecodePageText(SavedNote().pages.at(0)).objects;
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(pictures::MeasurePicture(objects[1].file.Read().ValueOr({})), QSize(40, 30));
    EXPECT_EQ(QSize(objects[1].width, objects[1].height), QSize(0, 0));
}

TEST_F(InsertionTest, ARefusedFileChangesNothing) {
    ASSERT_TRUE(Open(kit::NoteBuilder().Drawing(MakePng({9, 9}))));
    dialogs.Answer(kCaption, "こわれているか", "はい");
    InsertFile(*app, server.Put("broken.png", "broken"));
    dialogs.Answer(kCaption, "はり付けることはできません", "はい");
    InsertFile(*app, server.Put("broken.avi", "broken"), InsertAs::VideoInPage);

    const Path cutOff = server.Put("cut.png", Slice(MakePng({20, 20}), 0, 45));
    EXPECT_EQ(app->Doc().LoadBackgroundPicture(cutOff), MessageId::BadPicture);

    const Path picture = server.Put("back.png", MakePng({20, 20}, qRgb(0, 0, 255)));
    const kit::FailingDisk full;
    dialogs.Answer(kCaption, "コピーに失敗", "はい");
    InsertFile(*app, picture);
    EXPECT_EQ(app->Doc().LoadBackgroundPicture(picture), MessageId::CopyFailed);
    EXPECT_EQ(*ReadFile(app->Doc().Objects().Files().Drawing()), MakePng({9, 9}));
    EXPECT_FALSE(app->Doc().IsModified());
}

/// A picture file far larger than the memory left: reading it runs out of memory.
struct AnEditorShortOfMemory : InsertionTest {
    void TestBody() override {
        ASSERT_TRUE(Open(kit::NoteBuilder().Text("まえ")));
        const Path large = server.Put("large.bmp", "BM");
        // Sparse: it takes no room on the disk.
        ASSERT_EQ(::truncate(large.Native().c_str(), off_t{1} << 30), 0);
        const kit::ShortAddressSpace shortOfMemory(std::size_t{256} << 20);
        dialogs.Answer(kCaption, "メモリが足りません。", "はい");
        EXPECT_FALSE(InsertFile(*app, large));
        EXPECT_TRUE(dialogs.IsDone());
        EXPECT_EQ(ShownText(), "まえ");
        EXPECT_FALSE(app->Doc().IsModified());
    }
};

void TellsAPictureLargerThanTheMemoryLeft() {
    AnEditorShortOfMemory().TestBody();
}

TEST(InsertionShort, APictureLargerThanTheMemoryLeftIsToldAndChangesNothing) {
    kit::InARunShortOfAddressSpace(TellsAPictureLargerThanTheMemoryLeft);
}

TEST_F(InsertionTest, AMetafileUnderThePageIsShownAndSaved) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(app->Doc().LoadBackgroundPicture(server.Put("back.emf", kit::BuildMetafile())), std::nullopt);
    Finish();
    ASSERT_TRUE(Start({"-N1"}));
    const QImage& drawing = app->Doc().Drawing().Image();
    EXPECT_GT(qRed(drawing.pixel(40, 40)), qGreen(drawing.pixel(40, 40)));
    EXPECT_EQ(drawing.pixelColor(150, 40), Qt::white);
}

TEST_F(InsertionTest, APictureThatGetsTheFileNameOfADeletedOneShowsItself) {
    ASSERT_TRUE(Open(kit::NoteBuilder().Picture(MakePng({11, 11}))));
    Press(Qt::Key_Delete);
    ASSERT_TRUE(app->LeavePage());
    InsertFile(*app, server.Put("new.png", MakePng({22, 22})));
    EXPECT_EQ(app->Doc().Objects().ObjectSize(Text().Grid().CellAt({})), QSize(22, 22));
}

TEST_F(InsertionTest, ADroppedPictureIsAwaitedAndLandsWhereItWasDropped) {
    ASSERT_TRUE(Open(kit::NoteBuilder().Text("あいう")));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(ToQtPath(server.Put("late.png", "")))});
    QDragEnterEvent enter({20, 5}, Qt::CopyAction, &data, Qt::LeftButton, {});
    QDropEvent drop({20, 5}, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&app->View(), &enter);
    QCoreApplication::sendEvent(&app->View(), &drop);
    QCoreApplication::processEvents();
    server.Put("late.png", MakePng({20, 20}));
    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return ShownText() == "あ*いう"; }));
}

TEST_F(InsertionTest, ANewNoteAsksForItsTitleAndEndsWithoutOne) {
    dialogs.Answer("新しいノートの題名は？", "やめる");
    ASSERT_TRUE(Start({}, ""));
    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return !app->Frame().isVisible(); }));
    EXPECT_FALSE(Exists(note));
    EXPECT_TRUE(ListEditorFiles(pc.temp.Root()).empty());
}

}  // namespace
}  // namespace kuralim::editor
