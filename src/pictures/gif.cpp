#include "pictures/gif.h"

#include <algorithm>
#include <array>
#include <bit>

#include "pictures/gif_lzw.h"

namespace kuralim::pictures {
namespace {

constexpr std::uint8_t kExtension = '!';
constexpr std::uint8_t kImageDescriptor = ',';
constexpr std::uint8_t kTrailer = ';';
constexpr std::uint8_t kGraphicControlLabel = 0xF9;

constexpr std::size_t kHeaderSize = 13;
constexpr std::size_t kDescriptorSize = 9;
constexpr std::size_t kControlSize = 6;
constexpr std::size_t kEntrySize = 3;

constexpr int kHasColorTable = 0x80;
constexpr int kInterlaced = 0x40;
constexpr int kTableSizeBits = 0x07;
constexpr int kLargestCodeSize = 8;

constexpr std::size_t kKeptFramesBudget = 32 << 20;

/// The data from the signature on; empty when there is none.
ByteView FindSignature(ByteView file) {
    constexpr std::uint8_t kSignature[] = {'G', 'I', 'F', '8'};
    const ByteView rest(std::search(file.begin(), file.end(), kSignature, kSignature + 2), file.end());
    return rest.size() >= kHeaderSize && std::ranges::equal(rest.first(4), kSignature) ? rest : ByteView();
}

/// Gives the transparent entry a colour that no other has, and returns it.
Color ChooseKeyColor(std::span<Pixel> table, std::size_t transparentIndex) {
    if (transparentIndex >= table.size()) {
        return kBlack;
    }
    // A table has at most 256 entries, so a gap is found long before the bound reaches black.
    for (Color bound = kWhite;;) {
        Color below = kBlack;
        for (const Pixel entry : table) {
            if (const Color color = ToColor(entry); color < bound) {
                below = std::max(below, color);
            }
        }
        if (bound - below >= 2) {
            const Color key = below + (bound - below) / 2;
            table[transparentIndex] = ToPixel(key);
            return key;
        }
        bound = below;
    }
}

void Deinterlace(Dib& dib) {
    struct Pass {
        int first;
        int step;
    };
    const Bytes stored(dib.Indices().begin(), dib.Indices().end());
    const std::uint8_t* row = stored.data();
    for (const Pass pass : {Pass{0, 8}, Pass{4, 8}, Pass{2, 4}, Pass{1, 2}}) {
        for (int y = pass.first; y < dib.Height(); y += pass.step, row += dib.Width()) {
            std::copy_n(row, dib.Width(), dib.IndexRow(y));
        }
    }
}

}  // namespace

struct GifReader::Image {
    QRect rect;
    std::size_t descriptorAt = 0;  ///< From the signature.
    bool interlaced = false;
    bool transparent = false;
    ByteView table;
    int minimumCodeSize = 0;
    ByteView data;
};

GifReader::GifReader(ByteView file) : m_rest(FindSignature(file)), m_start(m_rest.data()) {
    if (const auto header = Take(kHeaderSize)) {
        m_screen = {LoadLe16(&(*header)[6]), LoadLe16(&(*header)[8])};
        m_backgroundIndex = (*header)[11];
        m_globalTable = TakeColorTable((*header)[10]).value_or(ByteView());
    }
}

std::optional<ByteView> GifReader::Take(std::size_t count) {
    if (count > m_rest.size()) {
        m_rest = {};
        return std::nullopt;
    }
    const ByteView taken = m_rest.first(count);
    m_rest = m_rest.subspan(count);
    return taken;
}

std::optional<ByteView> GifReader::TakeColorTable(int flags) {
    return Take(flags & kHasColorTable ? kEntrySize << ((flags & kTableSizeBits) + 1) : 0);
}

ByteView GifReader::TakeSubBlocks() {
    const ByteView start = m_rest;
    for (auto length = Take(1); length && length->front() != 0; length = Take(1)) {
        Take(length->front());
    }
    return start.first(start.size() - m_rest.size());
}

bool GifReader::ReadControl() {
    const auto block = Take(kControlSize);
    if (block) {
        const int flags = (*block)[1];
        m_control = {(flags & 1) != 0, (*block)[4], LoadLe16(&(*block)[2]), static_cast<GifDisposal>(flags >> 2 & 7)};
    }
    return block.has_value();
}

std::optional<GifReader::Image> GifReader::FindImage() {
    bool hasOwnControl = false;
    // Stray bytes between the blocks are passed over.
    for (auto type = Take(1); type && type->front() != kTrailer; type = Take(1)) {
        if (type->front() == kImageDescriptor) {
            return ReadImage(hasOwnControl);
        }
        if (const auto label = type->front() == kExtension ? Take(1) : std::nullopt) {
            if (label->front() == kGraphicControlLabel) {
                hasOwnControl = ReadControl();
            } else {
                TakeSubBlocks();
            }
        }
    }
    m_rest = {};
    return std::nullopt;
}

std::optional<GifReader::Image> GifReader::ReadImage(bool hasOwnControl) {
    const auto descriptor = Take(kDescriptorSize);
    const int flags = descriptor ? descriptor->back() : 0;
    const auto localTable = TakeColorTable(flags);
    const auto codeSize = Take(1);
    if (!descriptor || !localTable || !codeSize) {
        return std::nullopt;
    }
    Image image;
    image.descriptorAt = static_cast<std::size_t>(descriptor->data() - m_start);
    image.rect = {LoadLe16(&(*descriptor)[0]), LoadLe16(&(*descriptor)[2]), LoadLe16(&(*descriptor)[4]),
                  LoadLe16(&(*descriptor)[6])};
    image.interlaced = (flags & kInterlaced) != 0;
    // An image with a table of its own also takes its transparency from an earlier image's control block.
    image.transparent = m_control.transparent && (hasOwnControl || !localTable->empty());
    image.table = localTable->empty() ? m_globalTable : *localTable;
    image.minimumCodeSize = codeSize->front();
    image.data = TakeSubBlocks();
    return image;
}

std::optional<QRect> GifReader::Skip() {
    const auto image = FindImage();
    return image ? std::optional(image->rect) : std::nullopt;
}

GifResult GifReader::Next(GifFrame& frame, std::int64_t sizeLimit) {
    frame = {};
    const auto image = FindImage();
    if (!image || image->rect.isEmpty() || image->table.empty() || image->minimumCodeSize > kLargestCodeSize) {
        return GifResult::BadData;
    }
    if (ExceedsLimit(image->rect.size(), sizeLimit)) {
        return GifResult::NoMemory;
    }
    const std::size_t entries = image->table.size() / kEntrySize;
    Dib dib = Dib::Create(image->rect.size(), entries <= 2 ? 1 : entries <= 16 ? 4 : 8);
    if (dib.IsEmpty()) {
        return GifResult::NoMemory;
    }
    for (std::size_t i = 0; i < entries; ++i) {
        const ByteView entry = image->table.subspan(i * kEntrySize);
        dib.Palette()[i] = MakePixel(entry[0], entry[1], entry[2]);
    }
    if (image->transparent) {
        frame.key = ChooseKeyColor(std::span(dib.Palette()).first(entries), m_control.transparentIndex);
    }

    const std::span<std::uint8_t> indices = dib.Indices();
    std::ranges::fill(indices.subspan(GifDecodeLzw(image->data, image->minimumCodeSize, indices)), m_backgroundIndex);
    if (dib.BitCount() < 8) {
        const auto mask = static_cast<std::uint8_t>(dib.Palette().size() - 1);
        std::ranges::transform(indices, indices.begin(), [mask](std::uint8_t index) { return index & mask; });
    }
    if (image->interlaced) {
        Deinterlace(dib);
    }
    frame.dib = std::move(dib);
    frame.rect = image->rect;
    frame.delay = m_control.delay;
    frame.disposal = m_control.disposal;
    return GifResult::Ok;
}

GifResult LoadGif(ByteView file, int number, GifFrame& frame) {
    GifReader reader(file);
    for (int skipped = 1; skipped < number && reader.Skip(); ++skipped) {
    }
    return number < 1 ? GifResult::BadData : reader.Next(frame);
}

bool CheckGif(ByteView file) {
    GifReader reader(file);
    return reader.Skip() && reader.Skip();
}

QSize GetGifSize(ByteView file) {
    return GifReader(file).ScreenSize();
}

std::optional<Bytes> CropStillGif(ByteView file) {
    GifReader reader(file);
    const std::optional<GifReader::Image> image = reader.FindImage();
    if (!image || reader.Skip()) {
        return std::nullopt;
    }
    const ByteView gif = FindSignature(file);
    Bytes cropped(gif.begin(), gif.end());
    StoreLe16(&cropped[6], image->rect.width());
    StoreLe16(&cropped[8], image->rect.height());
    StoreLe16(&cropped[image->descriptorAt], 0);
    StoreLe16(&cropped[image->descriptorAt + 2], 0);
    return cropped;
}

std::optional<Bytes> CutStillGifToScreen(ByteView file) {
    GifReader reader(file);
    if (reader.ScreenSize().isEmpty()) {
        return CropStillGif(file);
    }
    const std::optional<GifReader::Image> image = reader.FindImage();
    const GifReader::Control control = reader.m_control;
    const QRect screen({}, reader.ScreenSize());
    const bool hasOwnTable = image && image->table.data() != reader.m_globalTable.data();
    GifFrame frame;
    if (!image || reader.Skip() || screen.contains(image->rect) || GifReader(file).Next(frame) != GifResult::Ok) {
        return std::nullopt;
    }
    // An image wholly outside leaves the screen empty: one transparent pixel stands for it.
    QRect cut = image->rect & screen;
    const bool transparent = image->transparent || cut.isEmpty();
    const int transparentIndex = image->transparent ? control.transparentIndex : 0;
    Bytes pixels;
    if (cut.isEmpty()) {
        cut = {0, 0, 1, 1};
        pixels.push_back(static_cast<std::uint8_t>(transparentIndex));
    } else {
        for (int y = cut.top(); y <= cut.bottom(); ++y) {
            const std::uint8_t* row = frame.dib.IndexRow(y - image->rect.top()) + (cut.left() - image->rect.left());
            pixels.insert(pixels.end(), row, row + cut.width());
        }
    }
    const std::size_t entries = image->table.size() / kEntrySize;
    const int largest = std::max<int>({static_cast<int>(entries) - 1, *std::ranges::max_element(pixels), 3});
    const int codeSize = std::bit_width(static_cast<unsigned>(largest));

    Bytes cutFile;
    ByteWriter out(cutFile);
    out.Put("GIF89a");
    out.Put(FindSignature(file).subspan(6, kHeaderSize - 6));
    out.Put(reader.m_globalTable);
    if (transparent) {
        out.Put(std::array<std::uint8_t, 3>{kExtension, kGraphicControlLabel, 4});
        out.U8(1 | static_cast<int>(control.disposal) << 2);
        out.Le16(control.delay);
        out.U8(transparentIndex);
        out.U8(0);
    }
    out.U8(kImageDescriptor);
    for (const int value : {cut.left(), cut.top(), cut.width(), cut.height()}) {
        out.Le16(value);
    }
    out.U8(hasOwnTable ? kHasColorTable | (std::bit_width(entries) - 2) : 0);
    out.Put(hasOwnTable ? image->table : ByteView());
    out.U8(codeSize);
    out.Put(GifEncodeLzw(pixels, codeSize));
    out.U8(kTrailer);
    return cutFile;
}

GifFrames::GifFrames(Bytes file) : m_file(std::make_shared<const Bytes>(std::move(file))), m_reader(*m_file) {}

const GifFrame* GifFrames::Frame(int number) {
    if (number <= std::ssize(m_kept)) {
        return number < 1 ? nullptr : &m_kept[number - 1];
    }
    if (number < m_nextNumber) {
        m_reader = GifReader(*m_file);
        m_nextNumber = 1;
    }
    while (m_nextNumber < number && m_reader.Skip()) {
        ++m_nextNumber;
    }
    const QSize screen = m_reader.ScreenSize();
    const std::int64_t screenBytes = std::int64_t{4} * screen.width() * screen.height();
    if (m_reader.Next(m_latest, screen.isEmpty() ? kMaxPictureBytes : screenBytes) != GifResult::Ok) {
        // The reader may have passed a broken image: make the next call start over.
        m_nextNumber = std::numeric_limits<int>::max();
        return nullptr;
    }
    ++m_nextNumber;
    const std::size_t bytes = m_latest.dib.Indices().size() + m_latest.dib.Palette().size() * sizeof(Pixel);
    if (number != std::ssize(m_kept) + 1 || m_keptBytes + bytes > kKeptFramesBudget) {
        return &m_latest;
    }
    m_keptBytes += bytes;
    return &m_kept.emplace_back(std::move(m_latest));
}

}  // namespace kuralim::pictures
