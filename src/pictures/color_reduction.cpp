#include "pictures/color_reduction.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "pictures/color_net.h"

namespace kuralim::pictures {
namespace {

/// Maps every pixel to the index that `search` gives. Pictures repeat their colours, so recent answers are kept.
template <class Search>
Dib MapPixels(const Dib& dib, std::vector<Pixel> palette, Search search) {
    Dib result = Dib::Create(dib.Size(), 8);
    if (result.IsEmpty()) {
        return result;
    }
    struct Answer {
        Pixel pixel = 0;
        std::uint8_t index = 0;
    };
    constexpr int kSlotBits = 16;
    constexpr std::uint32_t kGoldenRatio = 0x9E3779B1;
    std::vector<Answer> answers(1 << kSlotBits);
    std::vector<Pixel> row(dib.Width());
    for (int y = 0; y < dib.Height(); ++y) {
        dib.ReadRow(y, row.data(), ToPixel(kWhite));
        std::transform(row.begin(), row.end(), result.IndexRow(y), [&](Pixel pixel) {
            pixel |= kOpaque;
            Answer& answer = answers[pixel * kGoldenRatio >> (32 - kSlotBits)];
            if (answer.pixel != pixel) {
                answer = {pixel, static_cast<std::uint8_t>(search(pixel))};
            }
            return answer.index;
        });
    }
    result.Palette() = std::move(palette);
    return result;
}

/// Clears the two lowest bits of each of the three low bytes whose bit 2 is clear.
constexpr std::uint32_t ThinChannels(std::uint32_t value) {
    const std::uint32_t thinned = ~value >> 2 & 0x010101;
    return value & ~(thinned * 3);
}

int Distance(Pixel a, Pixel b) {
    const int red = RedOf(a) - RedOf(b);
    const int green = GreenOf(a) - GreenOf(b);
    const int blue = BlueOf(a) - BlueOf(b);
    return red * red + green * green + blue * blue;
}

/// The opaque colours of a picture in the order they first occur, or nothing when there are more than `most`.
std::optional<std::vector<Pixel>> FewColors(const Dib& dib, int most) {
    std::vector<Pixel> colors;
    std::unordered_set<Pixel> seen;
    std::vector<Pixel> row(dib.Width());
    for (int y = 0; y < dib.Height(); ++y) {
        dib.ReadRow(y, row.data(), ToPixel(kWhite));
        for (const Pixel pixel : row) {
            if (seen.insert(pixel | kOpaque).second) {
                if (std::ssize(colors) == most) {
                    return std::nullopt;
                }
                colors.push_back(pixel | kOpaque);
            }
        }
    }
    return colors;
}

/// Those of `wanted` that occur in the picture, as opaque pixels, each once and in the order of `wanted`.
std::vector<Pixel> OccurringColors(const Dib& dib, std::span<const Color> wanted) {
    std::vector<Pixel> result;
    if (wanted.empty()) {
        return result;
    }
    std::unordered_set<Pixel> missing;
    for (const Color color : wanted) {
        missing.insert(ToPixel(color));
    }
    std::unordered_set<Pixel> found;
    std::vector<Pixel> row(dib.Width());
    for (int y = 0; y < dib.Height() && found.size() < missing.size(); ++y) {
        dib.ReadRow(y, row.data(), ToPixel(kWhite));
        for (const Pixel pixel : row) {
            if (missing.contains(pixel | kOpaque)) {
                found.insert(pixel | kOpaque);
            }
        }
    }
    for (const Color color : wanted) {
        if (found.erase(ToPixel(color)) > 0) {
            result.push_back(ToPixel(color));
        }
    }
    return result;
}

}  // namespace

Dib CColorQuantizer::Quantize(const Dib& dib, Color* key, std::span<const Color> kept) {
    if (dib.IsEmpty() || dib.IsIndexed()) {
        return {};
    }
    std::unordered_map<Pixel, int> exact;
    if (const std::optional<std::vector<Pixel>> colors = FewColors(dib, ColorNet::kSize)) {
        std::vector<Pixel> palette = *colors;
        for (int i = 0; i < std::ssize(palette); ++i) {
            exact.emplace(palette[i], i);
        }
        // The key stays as it is: an entry of its own when pixels have it, and when none has, it matches no entry,
        // so that no pixel turns transparent with it.
        palette.resize(ColorNet::kSize, kOpaque);
        return MapPixels(dib, std::move(palette), [&exact](Pixel pixel) { return exact.at(pixel); });
    }
    const ColorNet net(dib, m_samplingFactor);
    std::vector<Pixel> palette = net.Palette();
    std::vector<bool> taken(palette.size());
    std::vector<Pixel> own = OccurringColors(dib, kept);
    // The writer makes the key's entry transparent, so the key comes first to an entry that no other pixel shares,
    // whether or not pixels have it.
    if (key && IsColor(*key)) {
        std::erase(own, ToPixel(*key));
        own.insert(own.begin(), ToPixel(*key));
    }
    for (const Pixel color : own) {
        // The learned colour nearest to a kept one stands for much the same pixels, so the kept one replaces it.
        int place = -1;
        for (int i = 0; i < std::ssize(palette); ++i) {
            if (!taken[i] && (place < 0 || Distance(palette[i], color) < Distance(palette[place], color))) {
                place = i;
            }
        }
        if (place < 0) {
            break;  // every entry is someone's already; the net serves the rest
        }
        palette[place] = color;
        taken[place] = true;
        exact.emplace(color, place);
    }
    // A learned entry that came out as a kept colour is that colour's too, so that the key never takes it on.
    std::vector<Pixel> left;
    std::vector<int> leftPlaces;
    for (int i = 0; i < std::ssize(palette); ++i) {
        taken[i] = taken[i] || exact.contains(palette[i]);
        if (!taken[i]) {
            left.push_back(palette[i]);
            leftPlaces.push_back(i);
        }
    }
    const auto search = [&](Pixel pixel) {
        if (const auto found = exact.find(pixel); found != exact.end()) {
            return found->second;
        }
        // An entry that a kept colour took no longer shows what the net learned there, so its pixels look for the
        // nearest learned colour left; neither a photograph nor the key then takes on the strokes' colours.
        const int index = net.SearchIndex(pixel);
        if (!taken[index]) {
            return index;
        }
        const int nearest = NearestColor(left, pixel);
        return nearest < 0 ? NearestColor(palette, pixel) : leftPlaces[nearest];
    };
    Dib result = MapPixels(dib, palette, search);
    if (key && IsColor(*key) && !result.IsEmpty()) {
        *key = ToColor(palette[search(ToPixel(*key))]);
    }
    return result;
}

Dib CColorQuantizer::ReduceTo15Bit(const Dib& dib, Color* key) {
    Dib result = dib.BitCount() < 24 ? Dib() : dib.CreateLike(dib.Size());
    if (result.IsEmpty()) {
        return result;
    }
    std::ranges::transform(dib.Pixels(), result.Pixels().begin(), ThinChannels);
    if (key && IsColor(*key)) {
        *key = ThinChannels(*key);
    }
    return result;
}

std::vector<Pixel> MakeDefaultPalette() {
    // 0xRRGGBB. The colours of the paint palette that the fixed entries lack come right after them.
    constexpr Pixel kFirst[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                0xC0DCC0, 0xA6CAF0, 0x808040, 0x004040, 0x0080FF, 0x004080, 0x4000FF, 0x804000,
                                0xFFFF80, 0x00FF80, 0x80FFFF, 0xFF8040, 0x8080FF, 0xFF0080, 0x400080};
    constexpr Pixel kLast[] = {0xCE2194, 0x9C086B, 0xDEB5CE, 0xEF84C6, 0xFFFBF0, 0xA0A0A4, 0x808080,
                               0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    constexpr int kCubeLevels = 6;
    constexpr int kCubeStep = 255 / (kCubeLevels - 1);
    constexpr int kGreyStep = 20;

    std::vector<Pixel> palette(std::begin(kFirst), std::end(kFirst));
    const auto add = [&](Pixel color) {
        const bool known = std::ranges::count(kFirst, color) > 0 || std::ranges::count(kLast, color) > 0;
        if (!known) {
            palette.push_back(color);
        }
    };
    for (int i = 0; i < kCubeLevels * kCubeLevels * kCubeLevels; ++i) {
        add(MakePixel(i / kCubeLevels / kCubeLevels * kCubeStep, i / kCubeLevels % kCubeLevels * kCubeStep,
                      i % kCubeLevels * kCubeStep, 0));
    }
    for (int grey = kGreyStep; palette.size() + std::size(kLast) < ColorNet::kSize; grey += kGreyStep) {
        add(MakePixel(grey, grey, grey, 0));
    }
    palette.insert(palette.end(), std::begin(kLast), std::end(kLast));
    for (Pixel& entry : palette) {
        entry |= kOpaque;
    }
    return palette;
}

int NearestColor(std::span<const Pixel> palette, Pixel pixel) {
    int nearest = -1;
    int nearestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < std::ssize(palette) && nearestDistance > 0; ++i) {
        if (const int distance = Distance(palette[i], pixel); distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

Dib MapToPalette(const Dib& dib, std::vector<Pixel> palette) {
    return MapPixels(dib, palette, [&palette](Pixel pixel) { return std::max(0, NearestColor(palette, pixel)); });
}

}  // namespace kuralim::pictures
