#include "server/core/text.h"

#include <algorithm>

#include "formats/field_scanner.h"

namespace kuralim::server {

Sjis copy_word(const Sjis& text, std::size_t limit) {
    const ByteView bytes = text.View();
    const auto end = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte <= ' '; });
    return text.Mid(0, static_cast<std::size_t>(end - bytes.begin())).Left(limit);
}

Sjis arg_field(const Sjis& text, int n) {
    constexpr std::string_view kBlanks = " \t";
    const std::string& bytes = text.Raw();
    std::size_t position = bytes.find_first_not_of(kBlanks);
    for (int word = 1; word < n; ++word) {
        position = bytes.find_first_not_of(kBlanks, bytes.find_first_of(kBlanks, position));
    }
    return text.Mid(position);
}

std::uint32_t get_digits(const Sjis& text) {
    const Sjis field = arg_field(text, 1);
    std::string_view digits = field.Raw();
    return TakeDigits(digits);
}

Sjis date_stamp(const Clock& clock) {
    return clock.LocalNow().Text("%Y%m%d%H%M%S");
}

Sjis fill_digits(const Sjis& layout, const Sjis& digits) {
    std::string filled = layout.Raw();
    std::size_t next = 0;
    for (char& c : filled) {
        if (c == '9') {
            next = digits.Raw().find_first_of("0123456789", next);
            c = next == std::string::npos ? '0' : digits[next++];
        }
    }
    return Sjis::FromBytes(filled);
}

std::optional<Day> day_of_stamp(const Sjis& stamp) {
    constexpr std::size_t kDayDigits = 8;
    const Sjis day = stamp.Mid(0, kDayDigits);
    return day.size() == kDayDigits && day.IsDigits() ? std::optional(day.ToInt()) : std::nullopt;
}

Day day_of_time(std::time_t time) {
    const LocalTime local = LocalTime::FromTime(time);
    return local.year * 10000 + local.month * 100 + local.day;
}

Day days_ago(const Clock& clock, int days) {
    return day_of_time(clock.Now() - std::chrono::seconds(std::chrono::hours(24)).count() * days);
}

std::optional<Day> cut_off_day(const Clock& clock, int holdDates) {
    constexpr int kMaxHoldDates = 20000;
    if (holdDates < 1 || holdDates > kMaxHoldDates) {
        return std::nullopt;
    }
    return days_ago(clock, holdDates);
}

}  // namespace kuralim::server
