#include "editor/core/drawing/drawing_file.h"

#include <gmock/gmock.h>

#include <functional>

#include "base/files.h"
#include "editor/core/drawing/put_in_folder.h"
#include "editor/core/store/picture_blocks.h"
#include "editor_fixture.h"
#include "kit/places.h"
#include "paint/folder_picture.h"
#include "paint/paint_settings.h"
#include "paint/palettes/color_table.h"
#include "pictures/bmp.h"
#include "pictures/drawing.h"
#include "pictures/png.h"

namespace kuralim::editor {
namespace {

using namespace pictures;

// A patch of each palette colour lies along the bottom of a photograph.
constexpr QSize kPhotoSize(300, 200);
constexpr int kPatchTop = 180;
constexpr int kPatchWidth = 10;

/// The palette with one colour redefined to one that no fixed palette has.
std::vector<Color> RedefinedPalette() {
    paint::CColorTable colors;
    colors.SetColor(5, 0x2A5C91);
    return colors.All();
}

QImage PhotoWithPatches(const std::vector<Color>& palette) {
    QImage picture(kPhotoSize, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y, qRgb(x % 256, y, (x * 7 + y * 3) % 256));
        }
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const QRect patch(static_cast<int>(i) * kPatchWidth, kPatchTop, kPatchWidth, kPatchWidth);
        for (int y = patch.top(); y <= patch.bottom(); ++y) {
            for (int x = patch.left(); x <= patch.right(); ++x) {
                picture.setPixel(x, y, ToPixel(palette[i]));
            }
        }
    }
    return picture;
}

/// "index: wanted -> shown" for each patch that came back in another colour.
std::vector<std::string> MovedPatches(const Dib& saved, const std::vector<Color>& palette, QPoint origin = {}) {
    std::vector<std::string> moved;
    if (saved.IsEmpty()) {
        return {"nothing saved"};
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const QPoint centre = origin + QPoint(static_cast<int>(i) * kPatchWidth + kPatchWidth / 2, kPatchTop + 5);
        const Color shown = ToColor(saved.ReadPixel(centre.x(), centre.y()));
        if (shown != palette[i]) {
            moved.push_back(Format(Sjis("%d: %06X -> %06X"), static_cast<int>(i), palette[i], shown).Raw());
        }
    }
    return moved;
}

TEST(DrawingFile, EveryReductionTo256ColoursKeepsThePalettesStrokes) {
    const std::vector<Color> palette = RedefinedPalette();
    const QImage drawing = PhotoWithPatches(palette);
    const kit::ScratchFolder folder;
    const Profile settings(folder / "KRDESKCL.INI");
    ASSERT_TRUE(settings.Set("Editer", "ColorCompression", "8"));
    const Path bitmap = folder.Put("PHOTO.BMP", EncodeBmp(DibFromDC(drawing)));
    const PictureCompression compression{true, kCompressToPalette, palette};
    const auto quantising = [&](bool on) {
        EXPECT_TRUE(settings.Set("Editer", "UsualimageQuant", on ? Sjis("ON") : Sjis("OFF")));
    };
    const auto saved = [&](const Path& file) { return LoadPictureFile(file).picture.dib; };
    const auto decoded = [](const Result<NotePayload>& payload) {
        return payload ? DecodePicture(payload->Read().ValueOr({})).picture.dib : Dib();
    };

    const std::pair<const char*, std::function<Dib()>> paths[] = {
        {"drawing as BMP",
         [&] {
             quantising(true);
             EXPECT_TRUE(SaveDrawing(drawing, folder / "D.BMP", DeskSettings::Read(settings).editer, palette));
             return saved(folder / "D.BMP");
         }},
        {"drawing as PNG",
         [&] {
             quantising(false);
             EXPECT_TRUE(SaveDrawing(drawing, folder / "D.PNG", DeskSettings::Read(settings).editer, palette));
             return saved(folder / "D.PNG");
         }},
        {"folder picture",
         [&] {
             return saved(
                 paint::SavePictureAs({drawing, kNoColor, palette}, folder.Root(), DeskSettings::Read(settings))
                     .ValueOr({}));
         }},
        {"page image in the note", [&] { return decoded(SavePageImage(bitmap, {}, compression)); }},
        {"picture in the note", [&] { return decoded(WritePictureBlock(bitmap, kPhotoSize, compression)); }},
    };
    for (const auto& [name, save] : paths) {
        const Dib reduced = save();
        EXPECT_EQ(reduced.BitCount(), 8) << name;
        EXPECT_THAT(MovedPatches(reduced, palette), testing::IsEmpty()) << name;
    }
}

TEST(DrawingFile, TakesAPaletteOnlyFromAnIndexedPictureOrTheSettings) {
    constexpr Pixel kOrange = MakePixel(255, 128, 64);
    const kit::ScratchFolder folder;
    const Profile settings(folder / "KRDESKCL.INI");
    QImage drawing(2, 1, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    drawing.setPixel(1, 0, kOrange);
    const auto savedOver = [&](const Dib& before) {
        const Path file = folder.Put("A.BMP", before.IsEmpty() ? Bytes() : EncodeBmp(before));
        EXPECT_TRUE(SaveDrawing(drawing, file, DeskSettings::Read(settings).editer, {}, file));
        const Dib saved = LoadPictureFile(file).picture.dib;
        return std::tuple(saved.BitCount(), saved.ReadPixel(0, 0), saved.ReadPixel(1, 0));
    };
    Dib redAndWhite = Dib::Create({1, 1}, 1);
    redAndWhite.Palette() = {MakePixel(255, 0, 0), ToPixel(kWhite)};

    EXPECT_EQ(savedOver(Dib::Create({1, 1}, 24)), std::tuple(24, ToPixel(kWhite), kOrange));
    EXPECT_EQ(savedOver(redAndWhite), std::tuple(8, ToPixel(kWhite), MakePixel(255, 0, 0)));
    ASSERT_TRUE(settings.Set("Editer", "BakGrEditer", "on"));
    EXPECT_EQ(savedOver({}), std::tuple(8, ToPixel(kWhite), kOrange));
    EXPECT_FALSE(SaveDrawing(drawing, folder / "A.GIF", DeskSettings::Read(settings).editer, {}));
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

TEST_F(DrawingForFolder, TheEditorsPaletteStrokesKeepTheirColoursInFoldersAndInTheNote) {
    const std::vector<Color> palette = RedefinedPalette();
    // What this PC remembers of the user's palette.
    pc.temp.Put("KRWRITE.INI", Format("[%s]\r\nUserID=000012\r\nColor05=%06X\r\n", paint::kOwnSection, palette[5]));
    Configure("ColorCompression", "8");
    const QImage photo = PhotoWithPatches(palette);
    ASSERT_TRUE(Open(kit::NoteBuilder().Drawing(EncodeBmp(DibFromDC(photo))), {"-W"}));
    app->SetMode(EditMode::Draw);
    const auto put = [&] {
        return LoadPictureFile(PutInFolder(*app, choosers::FolderKind::Mine).ValueOr({})).picture.dib;
    };

    dialogs.Answer(kCaption, "画面全体のイメージを入れる。");
    EXPECT_THAT(MovedPatches(put(), palette), testing::IsEmpty()) << "the whole page";
    app->Tools().SelectTool(paint::ToolId::Selection);
    app->Tools().OnLButtonDown({0, 170});
    app->Tools().OnMouseMove({299, 199});
    app->Tools().OnButtonUp();
    EXPECT_THAT(MovedPatches(put(), palette, {0, -170}), testing::IsEmpty()) << "a selection";

    app->SetMode(EditMode::Write);
    Finish();
    const Dib saved = DecodePicture(*SavedNote().pages.at(0).background->drawing.Read()).picture.dib;
    EXPECT_EQ(saved.BitCount(), 8);
    EXPECT_THAT(MovedPatches(saved, palette), testing::IsEmpty()) << "the note";
}

}  // namespace
}  // namespace kuralim::editor
