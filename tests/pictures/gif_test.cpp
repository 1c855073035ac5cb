#include "pictures/gif.h"

#include <QPainter>
#include <random>

#include "fixtures.h"
#include "kit/gif_builder.h"
#include "kit/places.h"
#include "pictures/gif_animation.h"
#include "pictures/picture.h"
#include "pictures/stamp_picture.h"

namespace kuralim::pictures {
namespace {

using namespace std::chrono_literals;

const std::vector<std::uint32_t> kColors{0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFFFF};

TEST(Gif, AgreesWithQtOnLongStreamsAtEveryDepth) {
    std::mt19937 random(1);
    for (const std::size_t colorCount : {2, 4, 16, 256}) {
        std::vector<std::uint32_t> colors(colorCount);
        std::ranges::generate(colors, [&] { return random() & 0xFFFFFF; });
        kit::GifImage image{.width = 301, .height = 203, .interlaced = colorCount == 16};
        while (std::ssize(image.indices) < image.width * image.height) {
            image.indices.insert(image.indices.end(), random() % 4, random() % colorCount);
        }
        const Bytes file = kit::BuildGif(image.width, image.height, colors, {image});
        const Pixels expected = PixelsOf(QImage::fromData(file.data(), file.size(), "GIF"));
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(ShownOnGreen(file) == expected) << colorCount << " colours";
    }
}

TEST(Gif, OnlyTheTransparentIndexIsLeftOutThoughAnotherHasItsColour) {
    const Bytes file = kit::BuildGif(
        1, 5, kColors,
        {{.width = 1, .height = 5, .indices = {0, 1, 2, 3, 0}, .transparentIndex = 3, .interlaced = true}});
    EXPECT_EQ(ShownOnGreen(file), (Pixels{kRed, kBlue, kWhitePixel, kGreen, kRed}));
    const Picture picture = DecodePicture(file).picture;
    EXPECT_EQ(ToColor(picture.dib.Palette()[3]), picture.transparency.key);
    EXPECT_EQ(ToBackgroundTile(picture).pixel(0, 3), kWhitePixel);
}

TEST(Gif, CutDataLoadsAndUnsoundHeadersDoNot) {
    const Bytes whole = kit::BuildGif(40, 40, kColors, {{.width = 40, .height = 40, .indices = {1}}});
    constexpr std::size_t kWidthAt = 13 + 12 + 8 + 5;
    GifFrame frame;
    ASSERT_EQ(LoadGif(ByteView(whole).first(whole.size() - 10), 1, frame), GifResult::Ok);
    EXPECT_EQ(frame.dib.ReadPixel(0, 0), kBlue);
    EXPECT_EQ(frame.dib.ReadPixel(39, 39), kRed);

    const auto withSize = [&](int side) {
        Bytes file = whole;
        StoreLe32(&file[kWidthAt], side << 16 | side);
        return file;
    };
    Bytes withoutTable = whole;
    withoutTable[10] = 0;
    EXPECT_EQ(LoadGif(withSize(0), 1, frame), GifResult::BadData);
    EXPECT_EQ(LoadGif(withSize(65535), 1, frame), GifResult::NoMemory);
    EXPECT_EQ(LoadGif(withoutTable, 1, frame), GifResult::BadData);
    EXPECT_EQ(LoadGif(ByteView(whole).first(kWidthAt), 1, frame), GifResult::BadData);
    EXPECT_EQ(LoadGif(whole, 2, frame), GifResult::BadData);
    EXPECT_FALSE(CheckGif(whole));
}

TEST(Gif, FramesBeyondTheMemoryBudgetStillComeInOrderButNoneBeyondTheScreen) {
    std::vector<kit::GifImage> images;
    for (int i = 0; i < 3; ++i) {
        images.push_back({.width = 1, .height = 1, .indices = {0}, .delay = i});
    }
    for (const int screen : {6000, 5999}) {
        Bytes file = kit::BuildGif(screen, screen, kColors, images);
        // The middle image claims to be larger than the whole budget.
        StoreLe32(&*std::find(std::find(file.begin(), file.end(), ',') + 1, file.end(), ',') + 5, 6000 << 16 | 6000);
        GifFrames frames(file);
        for (int pass = 0; pass < 2; ++pass) {
            for (int number = 1; number <= 3; ++number) {
                const GifFrame* frame = frames.Frame(number);
                ASSERT_EQ(frame != nullptr, number != 2 || screen == 6000) << screen << " " << number;
                EXPECT_EQ(frame ? frame->delay : number - 1, number - 1);
            }
            EXPECT_FALSE(frames.Frame(4));
        }
    }
}

// The limit judges the pixels and the room they take on a page: a still on a screen above it would push the text
// behind it off the page.
TEST(Gif, ItsImageAndItsScreenAreJudgedAgainstTheLimit) {
    constexpr std::int64_t kLimit = std::int64_t{4} * 1000 * 1000;
    const kit::GifImage small{.width = 2, .height = 2, .indices = {0}};
    const kit::GifImage large{.width = 1001, .height = 1000, .indices = {0}};
    const struct {
        const char* name;
        int screen;
        std::vector<kit::GifImage> images;
        PictureError expected;
    } cases[] = {
        {"still, small image on a huge screen", 3000, {small}, PictureError::TooLarge},
        {"animation, small frames on a huge screen", 3000, {small, small}, PictureError::TooLarge},
        {"still, its own image too large", 1001, {large}, PictureError::TooLarge},
        {"still, large image on a small screen", 8, {large}, PictureError::TooLarge},
        {"animation within its screen", 1000, {small, small}, PictureError::None},
        {"still within its screen", 1000, {small}, PictureError::None},
    };
    for (const auto& c : cases) {
        const LoadedPicture loaded = DecodePicture(kit::BuildGif(c.screen, c.screen, kColors, c.images), kLimit);
        EXPECT_EQ(loaded.error, c.expected) << c.name;
        EXPECT_EQ(loaded.picture.dib.IsEmpty(), c.expected != PictureError::None) << c.name;
    }
}

// A stamp is a still's image alone: a huge screen around a small image does not make it too large there.
TEST(Gif, AStampIsJudgedByTheImageItDraws) {
    const kit::ScratchFolder folder;
    const kit::GifImage small{.left = 5, .top = 5, .width = 2, .height = 2, .indices = {1}};
    const kit::GifImage huge{.width = 3000, .height = 3000, .indices = {0}};
    const struct {
        const char* name;
        int screen;
        std::vector<kit::GifImage> images;
        bool opens;
    } cases[] = {
        {"still, small image on a huge screen", 3000, {small}, true},
        {"animation, small frames on a huge screen", 3000, {small, small}, false},
        {"still, its own image too large", 3000, {huge}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Path file = folder.Put("STAMP.GIF", kit::BuildGif(c.screen, c.screen, kColors, c.images));
        bool toldTooLarge = false;
        CStampPicture stamp(true, [&] { toldTooLarge = true; });
        EXPECT_EQ(stamp.Open(file), c.opens);
        EXPECT_EQ(toldTooLarge, !c.opens);
        if (c.opens) {
            QImage target = MakeImage({4, 4}, kGreen);
            EXPECT_EQ(stamp.Draw(target, QRect(1, 1, 0, 0), {}), QSize(2, 2));
            EXPECT_EQ(target.pixel(1, 1), kBlue);
        }
    }
}

// On a page a still takes the room of its logical screen with its image where it lies there, as notes were always
// laid out; cropped, it is its image alone, as the chooser shows it.
TEST(Gif, AStillLiesOnItsScreenAndCroppedIsItsImage) {
    const kit::GifImage image{.width = 64, .height = 48, .indices = {0}};
    const kit::GifImage placed{.left = 10, .top = 10, .width = 40, .height = 30, .indices = {1}};
    const struct {
        const char* name;
        QSize screen;
        kit::GifImage image;
    } cases[] = {
        {"larger than its screen", {32, 24}, image},
        {"inside its screen", {100, 80}, placed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = kit::BuildGif(c.screen.width(), c.screen.height(), kColors, {c.image});
        const QRect own(c.image.left, c.image.top, c.image.width, c.image.height);
        EXPECT_EQ(MeasurePicture(file), c.screen);
        const Picture picture = DecodePicture(file).picture;
        EXPECT_EQ(picture.screen, c.screen);
        EXPECT_EQ(QRect(picture.offset, picture.dib.Size()), own);
        EXPECT_EQ(picture.NaturalSize(), own.size());

        const std::optional<Bytes> cropped = CropStillGif(file);
        ASSERT_TRUE(cropped);
        const Picture still = DecodePicture(*cropped).picture;
        EXPECT_EQ(still.screen, own.size());
        EXPECT_EQ(still.offset, QPoint());
        EXPECT_EQ(ToImage(still), ToImage(picture.dib, picture.transparency));
    }
    const Bytes animation = kit::BuildGif(40, 30, kColors, {image, placed});
    EXPECT_EQ(MeasurePicture(animation), QSize(40, 30));
    EXPECT_FALSE(CropStillGif(animation));
}

// A browser enlarges the screen of a still whose image reaches beyond it, so the site gets the still cut to its screen:
// the same pixels where they were, read alike by Qt and by us, also from a stream long enough to fill the code table
// again and again.
TEST(Gif, CutToItsScreenAStillShowsWhatItShowedThere) {
    std::mt19937 random(2);
    const auto image = [&](QRect rect, std::size_t colorCount, std::optional<int> transparentIndex = {}) {
        kit::GifImage made{.left = rect.left(),
                           .top = rect.top(),
                           .width = rect.width(),
                           .height = rect.height(),
                           .transparentIndex = transparentIndex,
                           .interlaced = colorCount == 16};
        while (std::ssize(made.indices) < made.width * made.height) {
            made.indices.insert(made.indices.end(), random() % 5, random() % colorCount);
        }
        made.indices.resize(made.width * made.height);
        return made;
    };
    const auto colors = [&](std::size_t count) {
        std::vector<std::uint32_t> made(count);
        std::ranges::generate(made, [&] { return random() & 0xFFFFFF; });
        return made;
    };
    const struct {
        const char* name;
        QSize screen;
        std::vector<std::uint32_t> colors;
        kit::GifImage image;
    } cases[] = {
        {"two colours, twice its screen", {32, 24}, colors(2), image({0, 0, 64, 48}, 2)},
        {"interlaced, over the corner", {100, 80}, colors(16), image({90, 70, 40, 30}, 16)},
        {"a long stream", {600, 400}, colors(256), image({0, 0, 601, 403}, 256)},
        {"transparent, over the edge", {100, 80}, colors(4), image({80, 10, 40, 30}, 4, 1)},
        {"wholly outside", {100, 80}, colors(4), image({200, 200, 10, 10}, 4)},
        // Without a screen the image is the screen, whatever its offset.
        {"no screen, the image away from the corner", {0, 0}, colors(4), image({5, 5, 10, 10}, 4)},
        {"a screen of no width", {0, 20}, colors(4), image({0, 0, 10, 10}, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = kit::BuildGif(c.screen.width(), c.screen.height(), c.colors, {c.image});
        const std::optional<Bytes> cut = CutStillGifToScreen(file);
        ASSERT_TRUE(cut);
        const Picture source = DecodePicture(file).picture;
        EXPECT_EQ(MeasurePicture(*cut), source.screen);
        EXPECT_TRUE(ShownOnGreen(*cut) == ShownOnGreen(file));

        // Qt fills the rest of the screen with the background colour, where a browser leaves it clear.
        const QImage read = QImage::fromData(cut->data(), static_cast<int>(cut->size()), "GIF");
        ASSERT_EQ(read.size(), source.screen);
        QImage ground = MakeImage(source.screen, kGreen);
        QPainter(&ground).drawImage(0, 0, read);
        const Pixels shown = ShownOnGreen(file);
        const QRect onScreen = QRect(source.offset, source.dib.Size()) & read.rect();
        int differing = 0;
        for (int y = onScreen.top(); y <= onScreen.bottom(); ++y) {
            for (int x = onScreen.left(); x <= onScreen.right(); ++x) {
                differing += ground.pixel(x, y) != shown[y * source.screen.width() + x] ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
    }
    const kit::GifImage inside{.left = 10, .top = 10, .width = 40, .height = 30, .indices = {0}};
    EXPECT_FALSE(CutStillGifToScreen(kit::BuildGif(100, 80, kColors, {inside})));
    EXPECT_FALSE(CutStillGifToScreen(kit::BuildGif(20, 20, kColors, {inside, inside})));
    EXPECT_FALSE(CutStillGifToScreen(ToBytes("GIF89a")));
}

TEST(GifAnimation, LoopsAtItsOwnDelaysAndRestoresTheBackground) {
    const kit::ScratchFolder folder;
    const Path file = folder.Put(
        "A.GIF", kit::BuildGif(3, 1, kColors,
                               {{.left = 0, .width = 1, .height = 1, .indices = {0}, .delay = 10, .disposal = 2},
                                {.left = 1, .width = 1, .height = 1, .indices = {1}, .delay = 50, .disposal = 1},
                                {.left = 2, .width = 1, .height = 1, .indices = {2}, .delay = 0, .disposal = 2}}));
    EXPECT_TRUE(IsAnimatedGifFile(file));
    QImage target = MakeImage({4, 1}, kGreen);
    GifAnimation animation;
    ASSERT_TRUE(animation.BeginGifAnimation(target, file, {1, 0}));
    const std::pair<std::chrono::milliseconds, Pixels> steps[] = {
        {0ms, {kGreen, kRed, kGreen, kGreen}},          {99ms, {kGreen, kRed, kGreen, kGreen}},
        {100ms, {kGreen, kRed, kBlue, kGreen}},         {599ms, {kGreen, kRed, kBlue, kGreen}},
        {600ms, {kGreen, kGreen, kGreen, kWhitePixel}}, {601ms, {kGreen, kRed, kGreen, kGreen}},
    };
    for (const auto& [time, expected] : steps) {
        animation.StepGifAnimation(target, GifAnimation::TimePoint(time));
        EXPECT_EQ(PixelsOf(target), expected) << time.count() << " ms";
    }
}

}  // namespace
}  // namespace kuralim::pictures
