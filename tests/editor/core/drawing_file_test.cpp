#include "editor/core/drawing/drawing_file.h"

#include "editor/core/drawing/put_in_folder.h"
#include "editor_fixture.h"
#include "kit/places.h"
#include "pictures/bmp.h"
#include "pictures/drawing.h"

namespace kuralim::editor {
namespace {

using namespace pictures;

TEST(DrawingFile, TakesAPaletteOnlyFromAnIndexedPictureOrTheSettings) {
    constexpr Pixel kOrange = MakePixel(255, 128, 64);
    const kit::ScratchFolder folder;
    const Profile settings(folder / "KRDESKCL.INI");
    QImage drawing(2, 1, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    drawing.setPixel(1, 0, kOrange);
    const auto savedOver = [&](const Dib& before) {
        const Path file = folder.Put("A.BMP", before.IsEmpty() ? Bytes() : EncodeBmp(before));
        EXPECT_TRUE(SaveDrawing(drawing, file, settings, file));
        const Dib saved = LoadPictureFile(file).picture.dib;
        return std::tuple(saved.BitCount(), saved.ReadPixel(0, 0), saved.ReadPixel(1, 0));
    };
    Dib redAndWhite = Dib::Create({1, 1}, 1);
    redAndWhite.Palette() = {MakePixel(255, 0, 0), ToPixel(kWhite)};

    EXPECT_EQ(savedOver(Dib::Create({1, 1}, 24)), std::tuple(24, ToPixel(kWhite), kOrange));
    EXPECT_EQ(savedOver(redAndWhite), std::tuple(8, ToPixel(kWhite), MakePixel(255, 0, 0)));
    ASSERT_TRUE(settings.Set("Editer", "BakGrEditer", "on"));
    EXPECT_EQ(savedOver({}), std::tuple(8, ToPixel(kWhite), kOrange));
    EXPECT_FALSE(SaveDrawing(drawing, folder / "A.GIF", settings));
}

using DrawingForFolder = EditorTest;

TEST_F(DrawingForFolder, IsTheSelectionOrElseWhatTheUserChooses) {
    ASSERT_TRUE(Start());
    app->SetMode(EditMode::Draw);
    const auto sizePut = [&] { return GetPictureFileSize(*PutInFolder(*app, choosers::FolderKind::Mine)); };
    dialogs.Answer(kCaption, "絵のどの部分", "やめる").Answer(kCaption, "画面全体のイメージを入れる。");
    EXPECT_EQ(sizePut(), QSize(0, 0));
    EXPECT_EQ(sizePut(), QSize(617, 394));

    app->Tools().SelectTool(paint::ToolId::Selection);
    app->Tools().OnLButtonDown({10, 10});
    app->Tools().OnMouseMove({20, 15});
    app->Tools().OnButtonUp();
    EXPECT_EQ(sizePut(), QSize(11, 6));
}

}  // namespace
}  // namespace kuralim::editor
