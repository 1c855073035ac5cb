#include <QBuffer>

#include "base/files.h"
#include "desktop/metafile.h"
#include "fixtures.h"
#include "kit/failing_disk.h"
#include "kit/gif_builder.h"
#include "kit/metafile_builder.h"
#include "kit/places.h"
#include "pictures/bmp.h"
#include "pictures/picture_loader.h"
#include "pictures/png.h"

namespace kuralim::pictures {
namespace {

Bytes EncodeJpeg(const QImage& image) {
    QBuffer buffer;
    image.save(&buffer, "JPEG", 100);
    return {buffer.data().begin(), buffer.data().end()};
}

TEST(Transforms, TurnsFlipsAndResamplingTakeTheRightPixels) {
    const Dib dib = MakeDib({3, 2}, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(PixelsOf(RotateDib(dib, Turn::Anticlockwise)), (Pixels{3, 6, 2, 5, 1, 4}));
    EXPECT_EQ(PixelsOf(RotateDib(dib, Turn::Clockwise)), (Pixels{4, 1, 5, 2, 6, 3}));
    EXPECT_EQ(PixelsOf(RotateDib(dib, Turn::Half)), (Pixels{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(PixelsOf(RotateDib(dib, Turn::Mirror)), (Pixels{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(PixelsOf(TransformDib(dib, Turn{5})), (Pixels{1, 4, 2, 5, 3, 6}));
    EXPECT_TRUE(RotateDib(dib, Turn{5}).IsEmpty());

    EXPECT_EQ(PixelsOf(StretchDibCopy(dib, {7, 1})), (Pixels{4, 4, 5, 5, 6, 6, 6}));
    EXPECT_TRUE(StretchDibCopy(dib, {0, 1}).IsEmpty());
}

TEST(Transforms, CompositionTakesTheBackgroundPictureWhereThereIsOne) {
    const Dib clear = MakeDib({3, 1}, {0}, 32);
    const Dib composed =
        To24BitDib(clear, {Transparency::Mode::Alpha}, kWhite, MakeDib({3, 1}, {kRed, kGreen, kBlue}), {1, 0});
    EXPECT_EQ(PixelsOf(composed), (Pixels{kGreen, kBlue, kWhitePixel}));
}

TEST(Drawing, AStretchedKeyLeavesNoFringeAndTilesRepeat) {
    QImage target = MakeImage({5, 1}, kGreen);
    const Dib dib = MakeDib({2, 1}, {kRed, kBlue});
    DrawDib(target, dib, {-1, 0, 5, 1}, ToColor(kRed));
    EXPECT_EQ(PixelsOf(target), (Pixels{kGreen, kBlue, kBlue, kBlue, kGreen}));

    TilePicture(target, {.dib = dib}, {1, 0, 9, 9});
    EXPECT_EQ(PixelsOf(target), (Pixels{kGreen, kRed, kBlue, kRed, kBlue}));
    EXPECT_EQ(FindUnusedColor(MakeImage({2, 2}, kWhitePixel)), 0xFFFFF8U);
}

TEST(Jpeg, DecodesColourAndGreyAndRefusesHalfAFile) {
    QImage noise = MakeImage({64, 64}, kBlue);
    for (int i = 0; i < 1000; ++i) {
        noise.setPixel(i * 7 % 64, 32 + i * 13 % 31, kOpaque | i * 7919);
    }
    const Bytes file = EncodeJpeg(noise);
    EXPECT_EQ(MeasurePicture(file), QSize(64, 64));
    EXPECT_NEAR(BlueOf(DecodePicture(file).picture.dib.ReadPixel(0, 0)), 255, 2);
    EXPECT_EQ(DecodePicture(EncodeJpeg(noise.convertToFormat(QImage::Format_Grayscale8))).picture.dib.BitCount(), 8);
    EXPECT_EQ(DecodePicture(Slice(file, 0, file.size() / 2)).error, PictureError::Damaged);
    EXPECT_EQ(DecodePicture(Slice(file, 0, file.size() - 2)).error, PictureError::None);

    // The frame header holds the height, then the width; libjpeg refuses sides above 65500 by itself.
    Bytes huge = file;
    const std::uint8_t frameMarker[] = {0xFF, 0xC0};
    const auto frame = std::search(huge.begin(), huge.end(), std::begin(frameMarker), std::end(frameMarker));
    ASSERT_NE(frame, huge.end());
    StoreBe16(&frame[5], 65500);
    StoreBe16(&frame[7], 65500);
    EXPECT_EQ(DecodePicture(huge).error, PictureError::NoMemory);
}

class PictureFiles : public testing::Test {
protected:
    const kit::ScratchFolder folder;
    QImage target = MakeImage({2, 1}, kGreen);
};

TEST_F(PictureFiles, StampsTreatTheirBackgroundAsAsked) {
    const Path png =
        folder.Put("A.BMP", *EncodePng(MakeDib({2, 1}, {kRed, MakePixel(0, 0, 0, 128)}, 32), {.alpha = true}));
    const Path gif = folder.Put(
        "A.PNG",
        kit::BuildGif(2, 1, {kRed, kBlue}, {{.width = 2, .height = 1, .indices = {0, 1}, .transparentIndex = 1}}));
    CPictureLoader loader;
    const auto second = [&](const Path& file, StampBackground background) {
        target.fill(kGreen);
        EXPECT_EQ(loader.LoadPicture(target, file, {}, background), QSize(2, 1));
        EXPECT_EQ(target.pixel(0, 0), kRed);
        return target.pixel(1, 0);
    };
    EXPECT_EQ(second(png, StampBackground::Target), MakePixel(0, 127, 0));
    EXPECT_EQ(second(png, StampBackground::Fill), MakePixel(127, 127, 127));
    EXPECT_TRUE(loader.WasFlattened());
    EXPECT_EQ(second(gif, StampBackground::Target), kGreen);
    const Pixel key = second(gif, StampBackground::KeepKey);
    EXPECT_EQ(ToColor(key), loader.GetTransparentColour());
    EXPECT_EQ(loader.LoadPicture(target, png, {}, StampBackground::Target, Turn::Clockwise), QSize(1, 2));
}

TEST_F(PictureFiles, AHugePhotographNeedsTheLimitOff) {
    const Path file = folder.Put("A.BMP", EncodeBmp(Dib::Create({4000, 3000}, 1)));
    int refusals = 0;
    const auto load = [&](bool limit) {
        return CPictureLoader(limit, [&] { ++refusals; }).LoadPicture(target, file, {}, StampBackground::Target);
    };
    EXPECT_EQ(load(true), QSize(0, 0));
    EXPECT_EQ(target.pixel(0, 0), kGreen);
    EXPECT_EQ(load(false), QSize(4000, 3000));
    EXPECT_EQ(refusals, 1);
}

TEST_F(PictureFiles, TheMapBecomesAnEightBitBmpAndIsDrawnOnWhite) {
    const Path png = folder.Put("MAP.PNG", *EncodePng(MakeDib({1, 1}, {kRed})));
    const Path bmp = folder / "MAP.BMP";
    const CPictureLoader loader;
    {
        const kit::FailingDisk disk;
        EXPECT_FALSE(loader.PngFileToBmp(png, bmp));
        EXPECT_FALSE(Exists(bmp));
    }
    ASSERT_TRUE(loader.PngFileToBmp(png, bmp));
    EXPECT_EQ(LoadPictureFile(bmp).picture.dib.BitCount(), 8);
    loader.DrawFile(target, bmp, target.rect(), target.rect());
    EXPECT_EQ(PixelsOf(target), (Pixels{kRed, kWhitePixel}));
    loader.DrawFile(target, folder / "MISSING.BMP", target.rect(), target.rect());
    EXPECT_EQ(PixelsOf(target), (Pixels{kWhitePixel, kWhitePixel}));
}

TEST_F(PictureFiles, ATemporaryNameFindsItsPictureInAFolderNamedAlike) {
    folder.Put("a.tmp/KNB1100.BMP", "x");
    folder.Put("a.tmp/KNB1100.PNG", "x");
    EXPECT_EQ(FindPictureFile(folder / "a.tmp/KNB1100.TMP"), folder / "a.tmp/KNB1100.PNG");
    EXPECT_FALSE(FindPictureFile(folder / "a.tmp/KNB1200.TMP"));
    EXPECT_FALSE(FindPictureFile(folder / "a.tmp/KNB1100.BMP"));
}

TEST_F(PictureFiles, AMetafileIsDrawnByTheConverterOrIsUnreadable) {
    const Path file = folder.Put("A.EMF", kit::BuildMetafile());
    const Dib dib = LoadPictureFile(file, {}, desktop::RenderMetafile).picture.dib;
    ASSERT_EQ(dib.Size(), QSize(192, 96));
    EXPECT_EQ(dib.ReadPixel(48, 48), kRed);
    EXPECT_EQ(AlphaOf(dib.ReadPixel(150, 48)), 0);

    const kit::ScopedVariable noConverter("PATH", folder.Root().Native());
    EXPECT_EQ(LoadPictureFile(file, {}, desktop::RenderMetafile).error, PictureError::Damaged);
}

}  // namespace
}  // namespace kuralim::pictures
