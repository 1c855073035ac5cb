#include "pictures/png.h"

#include <unistd.h>
#include <zlib.h>

#include <set>

#include "base/files.h"
#include "fixtures.h"
#include "kit/gif_builder.h"
#include "kit/places.h"
#include "kit/run_of_its_own.h"
#include "pictures/color_reduction.h"
#include "pictures/picture.h"

namespace kuralim::pictures {
namespace {

using Mode = Transparency::Mode;
using Chunks = std::vector<std::pair<std::string, Bytes>>;

/// A picture of one row.
Bytes BuildPng(int depth, int colorType, const Bytes& row, Chunks chunks = {}, int width = 2, int height = 1) {
    Bytes header;
    ByteWriter(header).Be32(width);
    ByteWriter(header).Be32(height);
    header.insert(header.end(), {std::uint8_t(depth), std::uint8_t(colorType), 0, 0, 0});
    Bytes unfiltered(1);
    ByteWriter(unfiltered).Put(row);
    uLongf packedSize = compressBound(unfiltered.size());
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, unfiltered.data(), unfiltered.size());
    packed.resize(packedSize);
    chunks.insert(chunks.begin(), {"IHDR", header});
    chunks.insert(chunks.end(), {{"IDAT", packed}, {"IEND", {}}});

    Bytes file = ToBytes("\x89PNG\r\n\x1A\n");
    ByteWriter out(file);
    for (const auto& [tag, data] : chunks) {
        out.Be32(data.size());
        out.Put(tag);
        out.Put(data);
        out.Be32(crc32(0, &file[file.size() - data.size() - 4], data.size() + 4));
    }
    return file;
}

constexpr Pixel Grey(int value) {
    return MakePixel(value, value, value);
}

TEST(Png, EveryColourTypeShowsItsPixelsAndSurvivesRewriting) {
    const std::pair<std::string, Bytes> palette{"PLTE", {255, 0, 0, 0, 0, 255}};
    const std::pair<std::string, Bytes> linearGamma{"gAMA", {0, 1, 0x86, 0xA0}};
    const struct {
        const char* name;
        Bytes file;
        int bitCount;
        Mode mode;
        Pixels shown;
    } cases[] = {
        {"grey 1", BuildPng(1, 0, {0x40}), 1, Mode::None, {Grey(0), Grey(255)}},
        {"grey 2", BuildPng(2, 0, {0x60}), 4, Mode::None, {Grey(85), Grey(170)}},
        {"grey 4, key", BuildPng(4, 0, {0x12}, {{"tRNS", {0, 2}}}), 4, Mode::PaletteAlpha, {Grey(17), kGreen}},
        {"grey 8, key", BuildPng(8, 0, {7, 9}, {{"tRNS", {0, 9}}}), 8, Mode::GreyKey, {Grey(7), kGreen}},
        {"grey 16, key", BuildPng(16, 0, {7, 9, 9, 7}, {{"tRNS", {9, 7}}}), 8, Mode::GreyKey, {Grey(7), kGreen}},
        {"palette 2", BuildPng(2, 3, {0x40}, {palette}), 4, Mode::None, {kBlue, kRed}},
        {"palette, alpha", BuildPng(1, 3, {0x40}, {palette, {"tRNS", {0}}}), 1, Mode::PaletteAlpha, {kGreen, kBlue}},
        {"colour", BuildPng(8, 2, {255, 0, 0, 0, 0, 255}), 24, Mode::None, {kRed, kBlue}},
        {"colour, key, gamma",
         BuildPng(8, 2, {128, 128, 128, 64, 0, 9}, {linearGamma, {"tRNS", {0, 64, 0, 0, 0, 9}}}),
         24,
         Mode::RgbKey,
         {Grey(186), kGreen}},
        {"grey, alpha", BuildPng(8, 4, {7, 255, 0, 128}), 16, Mode::GreyAlpha, {Grey(7), MakePixel(0, 127, 0)}},
        {"colour 16, alpha",
         BuildPng(16, 6, {255, 1, 0, 1, 0, 1, 255, 1, 9, 9, 9, 9, 9, 9, 0, 9}),
         32,
         Mode::Alpha,
         {kRed, kGreen}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Picture picture = DecodePicture(test.file).picture;
        EXPECT_EQ(picture.dib.BitCount(), test.bitCount);
        EXPECT_EQ(picture.transparency.mode, test.mode);
        EXPECT_EQ(ShownOnGreen(test.file), test.shown);

        PngWriteOptions options = PngWriteOptions::Preserving(picture.dib, picture.transparency);
        options.interlaced = true;
        EXPECT_EQ(ShownOnGreen(EncodePng(picture.dib, options).value()), test.shown);
    }
}

TEST(Png, DamageGivesItsResultCode) {
    const Bytes whole = BuildPng(8, 0, {1, 2});
    constexpr std::size_t kEndChunkSize = 12;
    Bytes mutated = whole;
    mutated[mutated.size() - kEndChunkSize - 8] ^= 1;
    const std::pair<Bytes, PngResult> cases[] = {
        {ToBytes(Slice(whole, 0, whole.size() - kEndChunkSize)), PngResult::Ok},
        {ToBytes(Slice(whole, 0, whole.size() - kEndChunkSize - 8)), PngResult::Truncated},
        {mutated, PngResult::Damaged},
        {ToBytes("not a picture at all"), PngResult::Damaged},
        {BuildPng(8, 0, {1, 2}, {}, 65535, 65535), PngResult::NoMemory},
    };
    for (const auto& [file, expected] : cases) {
        Dib dib;
        Transparency transparency;
        EXPECT_EQ(PngLoadDib(file, dib, transparency), expected);
        EXPECT_EQ(dib.IsEmpty(), expected != PngResult::Ok);
    }
}

/// Files within the size limit whose pictures need far more memory than is left, and a file itself larger than that.
void TellsAPictureLargerThanTheMemoryLeft() {
    const kit::ScratchFolder folder;
    const Path large = folder / "LARGE.BMP";
    ASSERT_TRUE(ReplaceFile(large, ToBytes("BM")));
    // Sparse: it takes no room on the disk.
    ASSERT_EQ(::truncate(large.Native().c_str(), off_t{1} << 30), 0);
    constexpr int kSide = 8000;
    Bytes gif = kit::BuildGif(40, 40, {0xFF0000, 0x0000FF}, {{.width = 40, .height = 40, .indices = {1}}});
    constexpr std::size_t kImageSizeAt = 13 + 6 + 8 + 5;
    StoreLe32(&gif[kImageSizeAt], kSide << 16 | kSide);
    const std::pair<const char*, Bytes> cases[] = {
        {"png", BuildPng(8, 2, {1, 2, 3}, {}, kSide, kSide)},
        {"gif", gif},
    };
    const kit::ShortAddressSpace shortOfMemory(std::size_t{32} << 20);
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        const LoadedPicture loaded = DecodePicture(file);
        EXPECT_EQ(loaded.error, PictureError::NoMemory);
        EXPECT_TRUE(loaded.picture.dib.IsEmpty());
    }
    EXPECT_EQ(LoadPictureFile(large).error, PictureError::NoMemory);
}

TEST(Picture, OneLargerThanTheMemoryLeftIsToldAsALackOfMemory) {
    kit::InARunShortOfAddressSpace(TellsAPictureLargerThanTheMemoryLeft);
}

TEST(Png, ADrawingIsReducedTogetherWithItsKeyColour) {
    const Pixel key = MakePixel(11, 12, 3);
    const Pixel ink = MakePixel(203, 7, 100);
    const Dib drawing = MakeDib({300, 200}, {kWhitePixel, ink, key});
    const auto firstThree = [&](int compression) {
        Pixels shown = ShownOnGreen(EncodeReducedPng(drawing, compression, ToColor(key)).value());
        shown.resize(3);
        return shown;
    };
    EXPECT_EQ(firstThree(24), (Pixels{kWhitePixel, ink, kGreen}));
    EXPECT_EQ(firstThree(16), (Pixels{kWhitePixel, MakePixel(200, 7, 100), kGreen}));
    EXPECT_EQ(firstThree(8), (Pixels{kWhitePixel, ink, kGreen}));
    EXPECT_EQ(DecodePicture(*EncodeReducedPng(drawing, 8)).picture.dib.BitCount(), 8);
}

// A photograph near white has every colour that a key of light grey or white could become on the way.
TEST(Png, NoPixelButTheKeysTurnsTransparentAtAnyReduction) {
    Pixels photo;
    for (int red = 240; red < 256; ++red) {
        for (int green = 240; green < 256; ++green) {
            for (int blue = 240; blue < 256; ++blue) {
                photo.push_back(MakePixel(red, green, blue));
            }
        }
    }
    const Dib dib = MakeDib({64, 64}, photo);
    for (const Pixel key : {MakePixel(250, 250, 250), MakePixel(248, 255, 255), MakePixel(255, 255, 248)}) {
        for (const int compression : {24, kCompressToHighColor, kCompressToPalette}) {
            SCOPED_TRACE(testing::Message() << std::hex << key << std::dec << " at " << compression);
            const Pixels shown = ShownOnGreen(EncodeReducedPng(dib, compression, ToColor(key)).value());
            ASSERT_EQ(shown.size(), photo.size());
            int wrong = 0;
            for (std::size_t i = 0; i < photo.size(); ++i) {
                wrong += (shown[i] == kGreen) != (photo[i] == key) ? 1 : 0;
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(Png, APaletteIsThePicturesOwnColoursOrTheMostFrequent) {
    const Dib few = MakeDib({3, 1}, {kBlue, kRed, kGreen});
    EXPECT_EQ(DecodePicture(*EncodePng(few, {.palette = true})).picture.dib.IndexRow(0)[0], 2);

    Pixels colors(2000, MakePixel(100, 100, 100));
    for (int i = 0; i < 1000; ++i) {
        colors[i] = MakePixel(i % 32 * 8, i / 32 * 8, 0);
    }
    const Picture many =
        DecodePicture(*EncodePng(MakeDib({2000, 1}, colors), {.keyed = true, .keyColor = 0x646464, .palette = true}))
            .picture;
    EXPECT_EQ(many.dib.ReadPixel(1999, 0), MakePixel(98, 98, 98, 0));
}

TEST(ColorReduction, TheQuantiserComesCloseOnGradientsAndCopesWithOnePixel) {
    Pixels gradient;
    for (int i = 0; i < 256 * 256; ++i) {
        gradient.push_back(MakePixel(i % 256, i / 256, 77));
    }
    const Pixels reduced = PixelsOf(CColorQuantizer().Quantize(MakeDib({256, 256}, gradient)));
    double error = 0;
    for (std::size_t i = 0; i < gradient.size(); ++i) {
        error +=
            std::abs(RedOf(reduced[i]) - RedOf(gradient[i])) + std::abs(GreenOf(reduced[i]) - GreenOf(gradient[i]));
    }
    // An even grid of 256 colours, the best there is, would give 8.
    EXPECT_LT(error / gradient.size(), 12);

    const Dib dot = CColorQuantizer().Quantize(MakeDib({1, 1}, {kRed}));
    EXPECT_EQ(PixelsOf(dot), Pixels{kRed});
    EXPECT_TRUE(CColorQuantizer().Quantize(dot).IsEmpty());
}

TEST(ColorReduction, FewColoursAndTheKeptOnesComeThroughExactly) {
    const Pixel blue = MakePixel(0, 0, 255);
    const Pixel black = MakePixel(0, 0, 0);
    const auto strokes = [&](Pixels pixels, int width) {
        for (int x = 0; x < 20; ++x) {
            for (int y = 0; y < 10; ++y) {
                pixels[y * width + x] = blue;
            }
            pixels[(pixels.size() / width - 1) * width + x] = black;
        }
        return pixels;
    };
    // 256 colours, black and blue among them: none of them may move.
    Pixels few;
    for (int i = 0; i < 256 * 4; ++i) {
        few.push_back(MakePixel(i % 254 + 1, 200, i % 254 + 1));
    }
    few = strokes(few, 64);
    EXPECT_EQ(PixelsOf(CColorQuantizer().Quantize(MakeDib({64, 16}, few))), few);
    // Saved with a key, they show whole: the key's own pixels go, and a key that no pixel has takes none with it,
    // even where the palette has no entry to spare.
    const Pixels redAndWhite{kRed, kRed, ToPixel(kWhite), ToPixel(kWhite)};
    for (const auto& [size, pixels] : {std::pair{QSize(2, 2), redAndWhite}, std::pair{QSize(64, 16), few}}) {
        for (const Color key : {Color{0xF8FFFF}, kBlack, ToColor(pixels[1])}) {
            Pixels shown = pixels;
            std::ranges::replace(shown, ToPixel(key), kGreen);
            const std::optional<Bytes> file = EncodeReducedPng(MakeDib(size, pixels), kCompressToPalette, key);
            ASSERT_TRUE(file);
            EXPECT_EQ(ShownOnGreen(*file), shown) << pixels.size() << " pixels, key " << key;
        }
    }

    // A photograph of thousands of colours with strokes in palette colours, which the kept list names.
    Pixels photo;
    for (int i = 0; i < 256 * 128; ++i) {
        photo.push_back(MakePixel(i % 256, i / 256 * 2, 90 + i % 7));
    }
    photo = strokes(photo, 256);
    const std::vector<Color> kept{ToColor(blue), ToColor(black), 0x00FF00};
    Color key = ToColor(blue);
    const Dib reduced = CColorQuantizer().Quantize(MakeDib({256, 128}, photo), &key, kept);
    ASSERT_EQ(reduced.Palette().size(), 256U);
    const Pixels back = PixelsOf(reduced);
    double error = 0;
    for (std::size_t i = 0; i < photo.size(); ++i) {
        if (photo[i] == blue || photo[i] == black) {
            ASSERT_EQ(back[i], photo[i]) << i;
        }
        error += std::abs(RedOf(back[i]) - RedOf(photo[i])) + std::abs(GreenOf(back[i]) - GreenOf(photo[i]));
    }
    EXPECT_LT(error / photo.size(), 16);
    EXPECT_EQ(key, ToColor(blue));

    // More kept colours than a palette holds: the first 256 of them fill it.
    std::vector<Color> all;
    for (std::size_t i = 0; i < photo.size(); i += 97) {
        all.push_back(ToColor(photo[i]));
    }
    ASSERT_GT(std::set(all.begin(), all.end()).size(), 256U);
    const Dib full = CColorQuantizer().Quantize(MakeDib({256, 128}, photo), nullptr, all);
    ASSERT_EQ(full.Palette().size(), 256U);
    EXPECT_EQ(PixelsOf(full)[0], photo[0]);
}

TEST(ColorReduction, KeptColoursLeaveAPhotographOfOtherHuesAsTheNetLearnedIt) {
    // A sepia photograph, with one thin line in each of a few bright colours that it has nothing near.
    constexpr QSize kSize(400, 300);
    const std::vector<Color> kept{0xFF0000, 0x00FF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0x8000FF};
    Pixels photo;
    for (int y = 0; y < kSize.height(); ++y) {
        for (int x = 0; x < kSize.width(); ++x) {
            const int value = (x * 255 / kSize.width() + y / 3) % 256;
            const int grain = (x * 7 + y * 13) % 9 - 4;
            const auto channel = [&](int percent) { return std::clamp(value * percent / 100 + grain, 0, 255); };
            photo.push_back(MakePixel(channel(100), channel(90), channel(70)));
        }
    }
    for (int i = 0; i < std::ssize(kept); ++i) {
        std::fill_n(photo.begin() + 20 * kSize.width() + 50 * i + 20, 40, ToPixel(kept[i]));
    }
    const Pixels back = PixelsOf(CColorQuantizer().Quantize(MakeDib(kSize, photo), nullptr, kept));
    ASSERT_EQ(back.size(), photo.size());
    int worst = 0;
    for (std::size_t i = 0; i < photo.size(); ++i) {
        if (std::ranges::count(kept, ToColor(photo[i])) > 0) {
            ASSERT_EQ(back[i], photo[i]) << i;
            continue;
        }
        worst = std::max(worst, std::abs(RedOf(back[i]) - RedOf(photo[i])) +
                                    std::abs(GreenOf(back[i]) - GreenOf(photo[i])) +
                                    std::abs(BlueOf(back[i]) - BlueOf(photo[i])));
    }
    EXPECT_LT(worst, 24);
}

TEST(ColorReduction, KeptColoursStayVisibleBesideTheKey) {
    // A pale photograph with white in it, saved as a folder picture with the key that the selection picks. Where
    // half of it is white, the net learns white in several entries besides the one the kept white takes.
    constexpr QSize kSize(400, 300);
    constexpr Color kKey = 0xF8FFFF;
    Pixels photo;
    for (int y = 0; y < kSize.height(); ++y) {
        for (int x = 0; x < kSize.width(); ++x) {
            const int grain = (x * 7 + y * 13) % 8;
            photo.push_back(MakePixel(x * 127 / kSize.width() + 120 + grain, y * 127 / kSize.height() + 120 + grain,
                                      200 + (x * 3 + y * 5) % 50));
        }
    }
    const std::vector<Color> kept{kWhite};
    for (const int whites : {50, kSize.width() * kSize.height() / 2}) {
        for (const int keyPixels : {0, 3}) {
            Pixels pixels = photo;
            std::fill_n(pixels.begin() + kSize.width() * kSize.height() / 2, whites, ToPixel(kWhite));
            std::fill_n(pixels.begin() + 100 * kSize.width(), keyPixels, ToPixel(kKey));
            const std::optional<Bytes> file = EncodeReducedPng(MakeDib(kSize, pixels), kCompressToPalette, kKey, kept);
            ASSERT_TRUE(file);
            const Pixels shown = ShownOnGreen(*file);
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                if (pixels[i] == ToPixel(kWhite) || pixels[i] == ToPixel(kKey)) {
                    ASSERT_EQ(shown[i], pixels[i] == ToPixel(kKey) ? kGreen : pixels[i])
                        << whites << " white, " << keyPixels << " keyed, " << i;
                }
            }
        }
    }
}

TEST(ColorReduction, AKeyThatAPhotographLacksHidesNoneOfItsPixels) {
    // A light-blue photograph of thousands of colours; the keys lie amid its colours, at its edge and far from it.
    constexpr QSize kSize(300, 200);
    Pixels photo;
    for (int y = 0; y < kSize.height(); ++y) {
        for (int x = 0; x < kSize.width(); ++x) {
            const int grain = (x * 7 + y * 13) % 6;
            photo.push_back(MakePixel(120 + x * 100 / kSize.width() + grain, 170 + y * 60 / kSize.height() + grain,
                                      230 + (x + y) % 20));
        }
    }
    const std::vector<Color> noneKept;
    const std::vector<Color> whiteKept{kWhite};
    for (const Color key : {ToColor(MakePixel(171, 201, 241)), ToColor(MakePixel(118, 169, 229)), kBlack}) {
        ASSERT_EQ(std::ranges::count(photo, ToPixel(key)), 0);
        for (const std::vector<Color>& kept : {noneKept, whiteKept}) {
            const std::optional<Bytes> file = EncodeReducedPng(MakeDib(kSize, photo), kCompressToPalette, key, kept);
            ASSERT_TRUE(file);
            const Pixels shown = ShownOnGreen(*file);
            EXPECT_EQ(std::ranges::count(shown, kGreen), 0) << "key " << key << ", " << kept.size() << " kept";
            int worst = 0;
            for (std::size_t i = 0; i < photo.size(); ++i) {
                worst = std::max(worst, std::abs(RedOf(shown[i]) - RedOf(photo[i])) +
                                            std::abs(GreenOf(shown[i]) - GreenOf(photo[i])) +
                                            std::abs(BlueOf(shown[i]) - BlueOf(photo[i])));
            }
            EXPECT_LT(worst, 24) << "key " << key << ", " << kept.size() << " kept";
        }
    }
}

int Difference(Pixel a, Pixel b) {
    return std::abs(RedOf(a) - RedOf(b)) + std::abs(GreenOf(a) - GreenOf(b)) + std::abs(BlueOf(a) - BlueOf(b));
}

TEST(ColorReduction, APictureReducedAgainKeepsTheColoursOfWhatNobodyDrewOn) {
    // A map's photograph on white, saved ten times with a small stroke each time: an ellipse in a palette colour, or
    // a band of a gradation, which brings colours of its own.
    constexpr QSize kSize(400, 300);
    Pixels photo(kSize.width() * kSize.height(), ToPixel(kWhite));
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 280; ++x) {
            const int grain = (x * 7 + y * 13) % 11;
            photo[y * kSize.width() + x] =
                MakePixel(x * 200 / 280 + grain, y * 180 / 200 + grain, (x + y) * 120 / 480 + 60 + grain);
        }
    }
    const std::vector<Color> kept{0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF, kBlack, kWhite};
    Dib saved = CColorQuantizer().Quantize(MakeDib(kSize, photo), nullptr, kept);
    const Pixels first = PixelsOf(saved);
    std::vector<bool> drawnOn(first.size());
    for (int session = 0; session < 10; ++session) {
        QImage board = ToImage(saved).convertToFormat(QImage::Format_RGB32);
        const Pixels before = PixelsOf(board);
        const QRect stroke(10 + session * 38, 20 + session % 3 * 90, 30, 24);
        QPainter painter(&board);
        if (session % 4 == 3) {
            QLinearGradient gradation(stroke.topLeft(), stroke.bottomRight());
            gradation.setColorAt(0, Qt::yellow);
            gradation.setColorAt(1, Qt::magenta);
            painter.fillRect(stroke, gradation);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(ToPixel(kept[session % kept.size()])));
            painter.drawEllipse(stroke);
        }
        painter.end();
        const Pixels drawn = PixelsOf(board);
        saved = CColorQuantizer().Quantize(DibFromDC(board), nullptr, kept, saved.Palette());
        ASSERT_EQ(saved.Palette().size(), 256U);
        const Pixels now = PixelsOf(saved);
        int moved = 0;
        int worst = 0;
        for (std::size_t i = 0; i < now.size(); ++i) {
            drawnOn[i] = drawnOn[i] || drawn[i] != before[i];
            if (!drawnOn[i]) {
                moved += now[i] != first[i];
            } else if (std::ranges::count(kept, ToColor(drawn[i])) > 0) {
                ASSERT_EQ(now[i], drawn[i]) << "session " << session << ", pixel " << i;
            } else if (drawn[i] != before[i]) {
                worst = std::max(worst, Difference(now[i], drawn[i]));
            }
        }
        EXPECT_EQ(moved, 0) << "session " << session;
        EXPECT_LT(worst, 24) << "session " << session;
    }

    // A new photograph over most of the map is learned afresh, as if there had been no map before.
    QImage board = ToImage(saved).convertToFormat(QImage::Format_RGB32);
    QImage other(400, 250, QImage::Format_RGB32);
    for (int y = 0; y < other.height(); ++y) {
        for (int x = 0; x < other.width(); ++x) {
            other.setPixel(x, y, qRgb(255 - x * 150 / 400 - y % 7, 100 + y * 150 / 250 + x % 5, x % 40 + y % 30));
        }
    }
    QPainter(&board).drawImage(QPoint(0, 0), other);
    EXPECT_EQ(PixelsOf(CColorQuantizer().Quantize(DibFromDC(board), nullptr, kept, saved.Palette())),
              PixelsOf(CColorQuantizer().Quantize(DibFromDC(board), nullptr, kept)));
}

TEST(ColorReduction, TheDefaultPaletteHasDistinctColoursInTheirFixedPlaces) {
    const Pixels palette = MakeDefaultPalette();
    ASSERT_EQ(palette.size(), 256U);
    EXPECT_EQ(std::set(palette.begin(), palette.end()).size(), 256U);
    EXPECT_EQ(palette[17], MakePixel(0, 255, 128));
    EXPECT_EQ(palette[242], MakePixel(206, 33, 148));
}

}  // namespace
}  // namespace kuralim::pictures
