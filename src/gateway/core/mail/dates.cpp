#include "gateway/core/mail/dates.h"

#include <algorithm>

#include "base/format.h"

namespace kuralim::gateway {
namespace {

int Field(const std::vector<Sjis>& fields, std::size_t index, int highest) {
    return index < fields.size() ? std::clamp(fields[index].ToInt(), 0, highest) : 0;
}

int MonthNumber(const Sjis& name) {
    static const std::vector<Sjis> kMonths = Sjis("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec").Words();
    const auto month =
        std::find_if(kMonths.begin(), kMonths.end(), [&](const Sjis& known) { return name.StartsWithNoCase(known); });
    return month == kMonths.end() ? 1 : static_cast<int>(month - kMonths.begin()) + 1;
}

int FullYear(int year) {
    constexpr int kFirstYearOf1900s = 91;
    return year >= 100 ? year : year + (year >= kFirstYearOf1900s ? 1900 : 2000);
}

}  // namespace

Sjis RfcDate(const LocalTime& time) {
    return time.Text("%a, %d %b %Y %H:%M:%S %z");
}

LocalTime ParseRfcDate(const Sjis& text) {
    std::vector<Sjis> words = (text.Contains(",") ? text.After(",") : text).Words();
    words.resize(4);
    const std::vector<Sjis> clock = words[3].Split(':');
    return {.year = FullYear(Field(words, 2, 9999)),
            .month = MonthNumber(words[1]),
            .day = Field(words, 0, 99),
            .hour = Field(clock, 0, 99),
            .minute = Field(clock, 1, 99),
            .second = Field(clock, 2, 99)};
}

Sjis DateStamp(const LocalTime& time) {
    return Format("%04d%02d%02d%02d%02d%02d", time.year, time.month, time.day, time.hour, time.minute, time.second);
}

LocalTime ParseDateStamp(const Sjis& stamp) {
    const auto pair = [&](std::size_t position) { return stamp.Mid(position, 2).ToInt(); };
    return {stamp.Mid(0, 4).ToInt(), pair(4), pair(6), pair(8), pair(10), pair(12)};
}

Sjis DateText(const LocalTime& time) {
    return Format("%04d.%2d.%2d %2d:%02d", time.year, time.month, time.day, time.hour, time.minute);
}

}  // namespace kuralim::gateway
