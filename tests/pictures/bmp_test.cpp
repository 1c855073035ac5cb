#include "pictures/bmp.h"

#include "base/files.h"
#include "fixtures.h"
#include "kit/failing_disk.h"
#include "kit/places.h"
#include "pictures/bitmap_file.h"

namespace kuralim::pictures {
namespace {

struct BmpFile {
    const char* name = "";
    int bits = 24;
    int compression = 0;
    /// The colour table or the masks.
    std::vector<std::uint32_t> table;
    Bytes rows;
    int colorsUsed = 0;
    int height = 2;
    int width = 2;
    int headerSize = 40;

    Bytes Build() const {
        const bool masksInHeader = compression == 3 && headerSize > 40;
        Bytes file{'B', 'M'};
        ByteWriter out(file);
        out.Fill(12);
        for (const int field : {headerSize, width, height, bits << 16 | 1, compression, 0, 0, 0, colorsUsed, 0}) {
            out.Le32(field);
        }
        file.resize(masksInHeader ? file.size() : 14 + headerSize);
        for (const std::uint32_t entry : table) {
            out.Le32(entry);
        }
        file.resize(std::max<std::size_t>(file.size(), 14 + headerSize));
        StoreLe32(&file[10], file.size());
        out.Put(rows);
        return file;
    }
};

const std::vector<std::uint32_t> kTable{0xFF0000, 0x0000FF};
const Bytes kRows24{255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};

TEST(Bmp, EveryDepthAndEncodingGivesTheSamePixels) {
    const BmpFile files[] = {
        {"1 bit", 1, 0, kTable, {0xC0, 0, 0, 0, 0x40, 0, 0, 0}},
        {"4 bits", 4, 0, kTable, {0x11, 0, 0, 0, 0x01, 0, 0, 0}, 2},
        {"8 bits", 8, 0, kTable, {1, 1, 0, 0, 0, 1, 0, 0}, 2},
        {"top-down", 8, 0, kTable, {0, 1, 0, 0, 1, 1, 0, 0}, 2, -2},
        {"table behind a long header", 8, 0, kTable, {1, 1, 0, 0, 0, 1, 0, 0}, 2, 2, 2, 108},
        {"runs of 8 with a jump and overshoot", 8, 1, kTable, {200, 1, 0, 0, 0, 2, 1, 0, 1, 1, 0, 1}, 2},
        {"runs of 4 with literals", 4, 2, kTable, {2, 0x11, 0, 0, 0, 3, 0x01, 0x10, 0, 1}, 2},
        {"5-5-5", 16, 0, {}, {0x1F, 0, 0x1F, 0, 0, 0x7C, 0x1F, 0}},
        {"5-6-5", 16, 3, {0xF800, 0x07E0, 0x001F}, {0x1F, 0, 0x1F, 0, 0, 0xF8, 0x1F, 0}},
        {"24 bits", 24, 0, {}, kRows24},
        {"24 bits with a table", 24, 0, kTable, kRows24, 2},
        {"32 bits", 32, 0, {}, {255, 0, 0, 9, 255, 0, 0, 9, 0, 0, 255, 9, 255, 0, 0, 9}},
        {"masks in a long header, one zero",
         32,
         3,
         {0xFF, 0, 0xFF000000},
         {0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 255},
         0,
         2,
         2,
         124},
    };
    for (const BmpFile& file : files) {
        const Dib dib = LoadBmp(file.Build());
        EXPECT_EQ(PixelsOf(dib), (Pixels{kRed, kBlue, kBlue, kBlue})) << file.name;
        for (const auto compression : {BmpCompression::None, BmpCompression::RunLength}) {
            EXPECT_EQ(PixelsOf(LoadBmp(EncodeBmp(dib, compression))), PixelsOf(dib)) << file.name;
        }
    }
}

TEST(Bmp, UnsoundFilesAreRefused) {
    const BmpFile files[] = {
        {"rows cut short", 24, 0, {}, Bytes(15)},
        {"no height", 24, 0, {}, kRows24, 0, 0},
        {"negative width", 24, 0, {}, kRows24, 0, 2, -2},
        {"huge", 8, 1, kTable, {0, 1}, 2, 65535, 65535},
        {"stride overflows 32 bits", 32, 0, {}, kRows24, 0, 1, 1 << 30},
        {"unknown depth", 2, 0, kTable, kRows24, 2},
        {"unknown compression", 24, 4, {}, kRows24},
        {"more colours than the depth has", 1, 0, {0, 0, 0}, kRows24, 3},
        {"core header", 24, 0, {}, Bytes(64), 0, 2, 2, 12},
    };
    for (const BmpFile& file : files) {
        EXPECT_TRUE(LoadBmp(file.Build()).IsEmpty()) << file.name;
    }
}

TEST(Bmp, AFailedWriteLeavesTheOldFile) {
    const kit::ScratchFolder folder;
    const Path file = folder.Put("A.BMP", "old");
    const kit::FailingDisk disk({.after = 1});
    EXPECT_FALSE(WriteBmpFile(file, MakeDib({2, 2}, {kRed})));
    EXPECT_EQ(*ReadText(file), "old");
    EXPECT_EQ(ListFiles(folder.Root()).size(), 1U);
}

TEST(Bmp, TheHolderSaysWhyAFileIsOfNoUse) {
    const kit::ScratchFolder folder;
    std::vector<std::string> messages;
    CDib dib([&](const char* message) { messages.emplace_back(message); });
    EXPECT_TRUE(dib.MapFile(folder.Put("A.BMP", EncodeBmp(MakeDib({2, 1}, {kRed})))));
    QImage target = MakeImage({3, 2}, kGreen);
    EXPECT_TRUE(dib.Draw(target, target.rect()));
    EXPECT_THAT(PixelsOf(target), testing::Each(kRed));

    EXPECT_FALSE(dib.MapFile(folder / "MISSING.BMP"));
    EXPECT_FALSE(dib.MapFile(folder.Put("B.BMP", "BM, but no more")));
    const Bytes whole = EncodeBmp(MakeDib({2, 1}, {kRed}));
    for (const Bytes& file : {ToBytes(Slice(whole, 0, 13)), ToBytes("GIF89a, not BMP"), ToBytes(Slice(whole, 0, 60))}) {
        EXPECT_FALSE(dib.ReadFromFile(file));
    }
    EXPECT_THAT(messages, testing::ElementsAre("Empty bitmap file", "Invalid bitmap file", "read error 1",
                                               "Invalid bitmap file", "Read error 1"));
    EXPECT_EQ(dib.GetDimensions(), QSize(0, 0));
}

}  // namespace
}  // namespace kuralim::pictures
