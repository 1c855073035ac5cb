#include "pictures/stamp_scales.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kuralim::pictures {
namespace {

constexpr std::size_t kMostScales = 24;
constexpr double kPercent = 100;
/// Keeps every scaled side within an int.
constexpr double kLargestPercentage = 1e6;

std::vector<double> ParseFactors(const Sjis& list) {
    std::vector<double> factors;
    for (const Sjis& field : list.Split(',')) {
        const std::string number = field.TrimmedLeft(" \t+").Raw();
        double percentage = 0;
        std::from_chars(number.data(), number.data() + number.size(), percentage);
        if (!(percentage >= 1) || factors.size() == kMostScales) {
            break;
        }
        factors.push_back(std::min(percentage, kLargestPercentage) / kPercent);
    }
    return factors;
}

}  // namespace

StampScales::StampScales(const Sjis& list) : m_factors(ParseFactors(list)) {
    if (m_factors.empty()) {
        m_factors = ParseFactors("6.25,11.11,25,56.25,75,100,150,225,400,625,900");
    }
}

double StampScales::GetStampScale(int index) const {
    return index >= 0 && index < GetStampScaleCount() ? m_factors[index] : -1.0;
}

int StampScales::FindStampScale(double sideFactor) const {
    const auto distance = [&](int index) { return std::abs(std::sqrt(m_factors[index]) - sideFactor); };
    int nearest = 0;
    for (int index = 1; index < GetStampScaleCount(); ++index) {
        if (distance(index) < distance(nearest) || (distance(index) == distance(nearest) && sideFactor > 1)) {
            nearest = index;
        }
    }
    return nearest;
}

std::optional<QSize> StampScales::Scaled(QSize natural, int index) const {
    if (GetStampScale(index) <= 0) {
        return std::nullopt;
    }
    const double side = std::sqrt(m_factors[index]);
    return QSize(static_cast<int>(natural.width() * side), static_cast<int>(natural.height() * side))
        .expandedTo({1, 1});
}

}  // namespace kuralim::pictures
