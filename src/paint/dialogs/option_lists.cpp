#include "paint/dialogs/option_lists.h"

#include <algorithm>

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

std::vector<Numbers> ReadList(const DeskSettings& settings, const ListSetting& list) {
    const Sjis value = settings.editer.*list.list;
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

std::vector<Numbers> ReadScaleList(const DeskSettings& settings) {
    auto styles = ReadList(settings, {.list = &DeskSettings::Editer::memLineCustmList, .most = 10, .recordSize = 8});
    std::erase_if(styles, [](const Numbers& numbers) {
        const ScaleMarkStyle style = ToScaleMarkStyle(numbers);
        return style.interval < 1 || style.majorEvery < 1;
    });
    return styles;
}

std::vector<TextFont> ReadFontList(const DeskSettings& settings) {
    std::vector<TextFont> fonts;
    for (const Sjis& face : settings.editer.defImgeFonts) {
        AddFonts(face, fonts);
    }
    return fonts;
}

}  // namespace kuralim::paint
