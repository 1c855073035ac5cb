#include "pictures/color_reduction.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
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

/// Thinning can give the key's pixels the colour of others, which would then turn transparent with them. Then the key's
/// pixels take a thinned colour that no other pixel has, near white first, and that is the key.
Color KeepKeyApart(const Dib& dib, Dib& thinned, Color key) {
    std::vector<bool> used(std::size_t{kWhite} + 1);
    const std::span<const Pixel> before = dib.Pixels();
    const std::span<Pixel> after = thinned.Pixels();
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (ToColor(before[i]) != key) {
            used[ToColor(after[i])] = true;
        }
    }
    Color chosen = ThinChannels(key);
    for (Color candidate = kWhite; used[chosen] && candidate > 0; --candidate) {
        if (ThinChannels(candidate) == candidate && !used[candidate]) {
            chosen = candidate;
        }
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (ToColor(before[i]) == key) {
            after[i] = (after[i] & kOpaque) | (ToPixel(chosen) & ~kOpaque);
        }
    }
    return chosen;
}

int Distance(Pixel a, Pixel b) {
    const int red = RedOf(a) - RedOf(b);
    const int green = GreenOf(a) - GreenOf(b);
    const int blue = BlueOf(a) - BlueOf(b);
    return red * red + green * green + blue * blue;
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

/// How many pixels have each colour; nothing when there are more than `most` colours.
std::optional<std::unordered_map<Pixel, int>> CountColors(const Dib& dib, std::size_t most) {
    std::unordered_map<Pixel, int> counts;
    std::vector<Pixel> row(dib.Width());
    for (int y = 0; y < dib.Height(); ++y) {
        dib.ReadRow(y, row.data(), ToPixel(kWhite));
        for (auto run = row.begin(); run != row.end();) {
            const Pixel pixel = *run | kOpaque;
            const auto end = std::find_if(run, row.end(), [pixel](Pixel next) { return (next | kOpaque) != pixel; });
            counts[pixel] += static_cast<int>(end - run);
            run = end;
        }
        if (counts.size() > most) {
            return std::nullopt;
        }
    }
    return counts;
}

/// The palette of a picture that had the colours `before` and has since been drawn on, or nothing when most of it is
/// new. The colours of before that are left keep their entries, and so do the key and the kept colours; what is left
/// goes to the new colours that would otherwise lie farthest from an entry, weighed by their pixels. Only when the
/// key and the kept colours need more room than there is do the old colours whose pixels lose least go.
std::optional<Dib> ReduceAgain(const Dib& dib, Color* key, std::span<const Color> kept, std::span<const Pixel> before) {
    // Beyond this many colours the picture is a new photograph, which the net serves better.
    constexpr std::size_t kMostColors = 1 << 16;
    const std::optional<std::unordered_map<Pixel, int>> counts = CountColors(dib, kMostColors);
    if (!counts) {
        return std::nullopt;
    }
    const auto countOf = [&counts](Pixel color) {
        const auto found = counts->find(color);
        return found == counts->end() ? 0 : found->second;
    };
    std::unordered_set<Pixel> listed;
    std::vector<Pixel> oldColors;
    std::int64_t untouched = 0;
    for (const Pixel color : before) {
        if (listed.insert(color | kOpaque).second) {
            oldColors.push_back(color | kOpaque);
            untouched += countOf(color | kOpaque);
        }
    }
    if (untouched * 2 < std::int64_t{dib.Width()} * dib.Height()) {
        return std::nullopt;
    }

    // Entries before `firstFree` hold the key and the kept colours, which no other pixel takes on.
    std::vector<Pixel> palette;
    std::unordered_map<Pixel, int> exact;
    const auto add = [&](Pixel color) {
        if (std::ssize(palette) < ColorNet::kSize && exact.emplace(color, static_cast<int>(palette.size())).second) {
            palette.push_back(color);
        }
    };
    const bool keyed = key && IsColor(*key);
    if (keyed) {
        add(ToPixel(*key));
    }
    for (const Color color : kept) {
        if (countOf(ToPixel(color)) > 0) {
            add(ToPixel(color));
        }
    }
    const int firstFree = static_cast<int>(palette.size());
    std::vector<std::pair<Pixel, int>> olds;
    for (const Pixel opaque : oldColors) {
        if (const int count = countOf(opaque); count > 0 && !exact.contains(opaque)) {
            olds.emplace_back(opaque, count);
        }
    }
    if (const std::ptrdiff_t room = ColorNet::kSize - firstFree; std::ssize(olds) > room) {
        // An old colour costs its pixels times how far they would move to the next colour.
        std::vector<std::int64_t> costs;
        for (const auto& [color, count] : olds) {
            int nearest = std::numeric_limits<int>::max();
            for (const auto& [other, _] : olds) {
                nearest = other == color ? nearest : std::min(nearest, Distance(color, other));
            }
            costs.push_back(std::int64_t{count} * nearest);
        }
        std::vector<int> order(olds.size());
        std::iota(order.begin(), order.end(), 0);
        std::ranges::stable_sort(order, [&costs](int a, int b) { return costs[a] > costs[b]; });
        order.resize(room);
        std::ranges::sort(order);
        std::vector<std::pair<Pixel, int>> staying;
        for (const int i : order) {
            staying.push_back(olds[i]);
        }
        olds = std::move(staying);
    }
    for (const auto& [color, _] : olds) {
        add(color);
    }

    std::vector<std::pair<Pixel, int>> fresh;
    for (const auto& [color, count] : *counts) {
        if (!exact.contains(color)) {
            fresh.emplace_back(color, count);
        }
    }
    std::ranges::sort(fresh);
    const auto usable = [&] { return std::span(palette).subspan(std::min<std::size_t>(firstFree, palette.size())); };
    constexpr std::int64_t kFarther = 3 * 255 * 255 + 1;
    std::vector<std::int64_t> gaps(fresh.size(), kFarther);
    const auto narrow = [&](Pixel entry) {
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            gaps[i] = std::min<std::int64_t>(gaps[i], Distance(fresh[i].first, entry));
        }
    };
    for (const Pixel entry : usable()) {
        narrow(entry);
    }
    while (std::ssize(palette) < ColorNet::kSize && !fresh.empty()) {
        std::size_t farthest = 0;
        for (std::size_t i = 1; i < fresh.size(); ++i) {
            if (gaps[i] * fresh[i].second > gaps[farthest] * fresh[farthest].second) {
                farthest = i;
            }
        }
        if (gaps[farthest] == 0) {
            break;
        }
        add(fresh[farthest].first);
        narrow(fresh[farthest].first);
    }

    // The old colours that had to go are the photograph's, which should not take on the strokes' colours; the new
    // ones are the strokes' own, which may.
    const std::vector<Pixel> left(usable().begin(), usable().end());
    const std::span<const Pixel> unkeyed = std::span(palette).subspan(keyed ? 1 : 0);
    const auto search = [&](Pixel pixel) {
        if (const auto found = exact.find(pixel); found != exact.end()) {
            return found->second;
        }
        if (!listed.contains(pixel)) {
            const int nearest = NearestColor(unkeyed, pixel);
            return nearest < 0 ? 0 : nearest + (keyed ? 1 : 0);
        }
        const int nearest = NearestColor(left, pixel);
        return nearest >= 0 ? firstFree + nearest : std::max(0, NearestColor(palette, pixel));
    };
    // A photograph stamped on the board brings thousands of colours that its pixels repeat in no order.
    std::unordered_map<Pixel, std::uint8_t> indices;
    indices.reserve(counts->size());
    for (const auto& [color, _] : *counts) {
        indices.emplace(color, static_cast<std::uint8_t>(search(color)));
    }
    std::vector<Pixel> full = palette;
    full.resize(ColorNet::kSize, kOpaque);
    return MapPixels(dib, std::move(full), [&indices](Pixel pixel) { return indices.at(pixel); });
}

/// Empties learned entries until `room` entries have no pixels, taking those whose pixels lose least by moving to the
/// learned entry nearest to theirs. Entries in `taken` stay.
void MakeRoom(Dib& result, const std::vector<bool>& taken, int room) {
    std::array<std::int64_t, ColorNet::kSize> counts{};
    for (int y = 0; y < result.Height(); ++y) {
        const std::uint8_t* row = result.IndexRow(y);
        for (int x = 0; x < result.Width(); ++x) {
            ++counts[row[x]];
        }
    }
    const std::vector<Pixel>& palette = result.Palette();
    std::vector<int> candidates;
    for (int i = 0; i < ColorNet::kSize; ++i) {
        room -= counts[i] == 0 ? 1 : 0;
        if (counts[i] > 0 && !taken[i]) {
            candidates.push_back(i);
        }
    }
    if (room <= 0 || std::ssize(candidates) <= room) {
        return;
    }
    std::vector<std::int64_t> costs(ColorNet::kSize);
    for (const int i : candidates) {
        int nearest = std::numeric_limits<int>::max();
        for (const int j : candidates) {
            nearest = i == j ? nearest : std::min(nearest, Distance(palette[i], palette[j]));
        }
        costs[i] = counts[i] * nearest;
    }
    std::ranges::stable_sort(candidates, [&costs](int a, int b) { return costs[a] < costs[b]; });
    // Each emptied entry's pixels go where its cost said, to the entry nearest to it, so that the pass is a table.
    std::array<std::uint8_t, ColorNet::kSize> moves{};
    std::iota(moves.begin(), moves.end(), 0);
    const std::span<const int> staying = std::span(candidates).subspan(room);
    for (const int i : std::span(candidates).first(room)) {
        int nearest = staying.front();
        for (const int j : staying) {
            nearest = Distance(palette[i], palette[j]) < Distance(palette[i], palette[nearest]) ? j : nearest;
        }
        moves[i] = static_cast<std::uint8_t>(nearest);
    }
    for (int y = 0; y < result.Height(); ++y) {
        std::uint8_t* row = result.IndexRow(y);
        std::transform(row, row + result.Width(), row, [&moves](std::uint8_t index) { return moves[index]; });
    }
}

}  // namespace

Dib CColorQuantizer::Quantize(const Dib& dib, Color* key, std::span<const Color> kept, std::span<const Pixel> before) {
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
    if (!before.empty()) {
        if (std::optional<Dib> again = ReduceAgain(dib, key, kept, before)) {
            return std::move(*again);
        }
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
    if (m_room > 0 && !result.IsEmpty()) {
        MakeRoom(result, taken, m_room);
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
        *key = KeepKeyApart(dib, result, *key);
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

std::optional<std::vector<Pixel>> FewColors(const Dib& dib, int most) {
    // Every map is read through here, so the colours seen go into an open table of twice their number or more,
    // where 0, which no opaque pixel is, marks a free slot.
    std::size_t tableSize = 16;
    while (tableSize < 2 * static_cast<std::size_t>(std::max(most, 1)) + 2) {
        tableSize *= 2;
    }
    std::vector<Pixel> seen(tableSize);
    std::vector<Pixel> colors;
    std::vector<Pixel> row(dib.Width());
    Pixel last = 0;
    for (int y = 0; y < dib.Height(); ++y) {
        dib.ReadRow(y, row.data(), ToPixel(kWhite));
        for (Pixel pixel : row) {
            pixel |= kOpaque;
            if (pixel == last) {
                continue;
            }
            last = pixel;
            std::size_t slot = pixel * 0x9E3779B1U & (tableSize - 1);
            while (seen[slot] != 0 && seen[slot] != pixel) {
                slot = (slot + 1) & (tableSize - 1);
            }
            if (seen[slot] == 0) {
                if (std::ssize(colors) == most) {
                    return std::nullopt;
                }
                seen[slot] = pixel;
                colors.push_back(pixel);
            }
        }
    }
    return colors;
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
