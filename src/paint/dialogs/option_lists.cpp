#include "paint/dialogs/option_lists.h"

#include <algorithm>

#include "base/format.h"

namespace kuralim::paint {
namespace {

/// Longer than any page, and harmless to compute with.
constexpr int kLargestNumber = 999;

Numbers NumbersOf(const Sjis& text) {
    Numbers numbers;
    for (const Sjis& field : text.empty() ? std::vector<Sjis>(1) : text.Split(',')) {
        numbers.push_back(std::clamp(field.ToInt(), -kLargestNumber, kLargestNumber));
    }
    return numbers;
}

void AddFonts(const Sjis& value, std::vector<TextFont>& fonts) {
    constexpr std::size_t kMostSizes = 15;
    constexpr std::size_t kLongestFace = 31;
    Numbers sizes = NumbersOf(value.After(","));
    // The last number only marks the end.
    sizes.resize(std::min(sizes.size() - 1, kMostSizes));
    for (const int points : sizes) {
        if (points < 1) {
            break;
        }
        fonts.push_back({value.Before(",").Left(kLongestFace), points});
    }
}

}  // namespace

std::vector<Numbers> ReadList(const Profile& settings, const ListSetting& list) {
    const Sjis value = settings.Get(kSettingsSection, list.key, list.fallback);
    std::vector<Numbers> records;
    if (list.recordSize == 1) {
        std::ranges::transform(NumbersOf(value), std::back_inserter(records), [](int n) { return Numbers{n}; });
    } else {
        for (const Sjis& record : value.Split(':')) {
            if (const Numbers numbers = NumbersOf(record); std::ssize(numbers) >= list.recordSize) {
                records.emplace_back(numbers.begin(), numbers.begin() + list.recordSize);
            }
        }
    }
    records.resize(std::min<std::size_t>(records.size(), list.most));
    return records;
}

Numbers ToNumbers(const ScaleMarkStyle& style) {
    return {style.kind,         style.lineWidth,  style.interval,    style.markLength,
            style.markPenWidth, style.majorEvery, style.majorLength, style.majorPenWidth};
}

ScaleMarkStyle ToScaleMarkStyle(const Numbers& numbers) {
    return {.kind = numbers[0],
            .lineWidth = numbers[1],
            .interval = numbers[2],
            .majorEvery = numbers[5],
            .markLength = numbers[3],
            .markPenWidth = numbers[4],
            .majorLength = numbers[6],
            .majorPenWidth = numbers[7]};
}

std::vector<Numbers> ReadScaleList(const Profile& settings) {
    auto styles = ReadList(settings, {.key = "MemLineCustmList",
                                      .fallback = "2,1,10,3,1,5,3,3:2,1,20,3,3,5,6,3:2,1,30,3,3,5,6,3:2,1,40,3,3,5,6,3:"
                                                  "2,3,10,3,1,5,3,3:2,3,20,3,3,5,6,3:2,3,30,3,3,5,6,3:2,3,40,3,3,5,6,3",
                                      .most = 10,
                                      .recordSize = 8});
    std::erase_if(styles, [](const Numbers& numbers) {
        const ScaleMarkStyle style = ToScaleMarkStyle(numbers);
        return style.interval < 1 || style.majorEvery < 1;
    });
    return styles;
}

std::vector<TextFont> ReadFontList(const Profile& settings) {
    const Sjis defaults[] = {"ＭＳ 明朝,8,12,18,24,36,48,0", "ＭＳ ゴシック,8,12,18,24,36,48,0"};
    std::vector<TextFont> fonts;
    for (std::size_t index = 0;; ++index) {
        const Sjis value = settings.Get(kSettingsSection, Format("DefImgeFont%d", index + 1));
        if (value.Contains(",")) {
            AddFonts(value, fonts);
        } else if (index < std::size(defaults)) {
            AddFonts(defaults[index], fonts);
        } else if (value.empty()) {
            return fonts;
        }
    }
}

}  // namespace kuralim::paint
