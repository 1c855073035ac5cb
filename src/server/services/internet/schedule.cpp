#include "server/services/internet/schedule.h"

#include "base/format.h"

namespace kuralim::server {
namespace {

constexpr int kModeAtTimes = 1;
constexpr int kModeAtIntervals = 2;
constexpr int kMinutesPerHour = 60;
constexpr int kHoursPerDay = 24;
constexpr int kDaysPerWeek = 7;

std::size_t day_kind(const LocalTime& day) {
    constexpr std::array<std::size_t, kDaysPerWeek> kKindFromSunday = {2, 0, 0, 0, 0, 0, 1};
    return kKindFromSunday[static_cast<std::size_t>(day.Weekday())];
}

}  // namespace

Schedule::Schedule(const IniText& settings) {
    const int mode =
        settings.GetInt("Postman", "MailCheckMode") == 0 ? settings.GetInt("Postman", "InternetAccessMode") : 0;
    if (mode == kModeAtIntervals) {
        m_interval = std::chrono::minutes(settings.GetInt("Postman", "Schedule"));
    } else if (mode == kModeAtTimes) {
        for (std::size_t kind = 0; kind < m_times.size(); ++kind) {
            add_times(kind, settings.Get("Postman", Format("Schedule%d", kind)));
        }
    }
}

void Schedule::add_times(std::size_t dayKind, const Sjis& text) {
    for (const Sjis& time : text.Words(" ,")) {
        const int hour = time.ToInt();
        const int minute = time.After(":").ToInt();
        if (hour >= 0 && hour < kHoursPerDay && minute >= 0 && minute < kMinutesPerHour) {
            m_times[dayKind].insert(hour * kMinutesPerHour + minute);
        }
    }
}

std::optional<std::time_t> Schedule::next_run(std::time_t now) const {
    if (m_interval.count() > 0) {
        return now + std::chrono::seconds(m_interval).count();
    }
    const LocalTime today = LocalTime::FromTime(now);
    for (int ahead = 0; ahead <= kDaysPerWeek; ++ahead) {
        const LocalTime day = today.PlusDays(ahead);
        const std::set<int>& times = m_times[day_kind(day)];
        const auto next = ahead == 0 ? times.upper_bound(today.hour * kMinutesPerHour + today.minute) : times.begin();
        if (next != times.end()) {
            return LocalTime{day.year, day.month, day.day, *next / kMinutesPerHour, *next % kMinutesPerHour, 0}
                .ToTime();
        }
    }
    return std::nullopt;
}

}  // namespace kuralim::server
