#include "base/clock.h"

#include <locale.h>

#include <mutex>

namespace kuralim {
namespace {

std::tm Normalised(const LocalTime& time, std::time_t* seconds = nullptr) {
    std::tm fields{};
    fields.tm_year = time.year - 1900;
    fields.tm_mon = time.month - 1;
    fields.tm_mday = time.day;
    fields.tm_hour = time.hour;
    fields.tm_min = time.minute;
    fields.tm_sec = time.second;
    fields.tm_isdst = -1;
    // mktime reloads the time zone under a lock of its own, which ThreadSanitizer cannot see.
    static std::mutex time_lock;
    const std::lock_guard guard(time_lock);
    const std::time_t result = std::mktime(&fields);
    if (seconds) {
        *seconds = result;
    }
    return fields;
}

class RealClock : public Clock {
public:
    std::time_t Now() const override { return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()); }
};

}  // namespace

LocalTime LocalTime::FromTime(std::time_t time) {
    std::tm fields{};
    if (!::localtime_r(&time, &fields)) {
        return {};
    }
    return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec};
}

std::time_t LocalTime::ToTime() const {
    std::time_t seconds = 0;
    Normalised(*this, &seconds);
    return seconds;
}

bool LocalTime::IsValid() const {
    const auto within = [](int value, int lowest, int highest) { return value >= lowest && value <= highest; };
    return within(year, 1, 9999) && within(month, 1, 12) && within(day, 1, 31) && within(hour, 0, 23) &&
           within(minute, 0, 59) && within(second, 0, 59) && (std::chrono::year(year) / month / day).ok();
}

int LocalTime::Weekday() const {
    return Normalised(*this).tm_wday;
}

LocalTime LocalTime::PlusDays(int days) const {
    LocalTime later = *this;
    later.day += days;
    return FromTime(later.ToTime());
}

Sjis LocalTime::Text(const Sjis& pattern) const {
    static const locale_t english = ::newlocale(LC_ALL_MASK, "C", nullptr);
    const std::tm fields = Normalised(*this);
    std::string text(pattern.size() * 16 + 16, '\0');
    text.resize(::strftime_l(text.data(), text.size(), pattern.Raw().c_str(), &fields, english));
    return Sjis::FromBytes(text);
}

const Clock& SystemClock() {
    static const RealClock clock;
    return clock;
}

std::int64_t MonotonicMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace kuralim
