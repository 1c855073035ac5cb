#pragma once

#include <atomic>
#include <chrono>
#include <compare>
#include <cstdint>
#include <ctime>

#include "base/sjis.h"

namespace kuralim {

/// A date and time on the wall clock of the school.
struct LocalTime {
    int year = 1970;
    int month = 1;  ///< 1 to 12.
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    static LocalTime FromTime(std::time_t time);
    /// Fields out of range carry over, so day 32 is in the next month.
    std::time_t ToTime() const;
    bool IsValid() const;
    /// 0 is Sunday.
    int Weekday() const;
    LocalTime PlusDays(int days) const;
    /// As strftime, with English names whatever the locale.
    Sjis Text(const Sjis& pattern) const;

    friend auto operator<=>(const LocalTime&, const LocalTime&) = default;
};

/// The time of day. Code whose rules depend on the date takes a Clock, so that a test can hand it a ManualClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::time_t Now() const = 0;
    LocalTime LocalNow() const { return LocalTime::FromTime(Now()); }
};

const Clock& SystemClock();

/// Stands still until it is moved. Safe from any thread.
class ManualClock : public Clock {
public:
    explicit ManualClock(const LocalTime& start) : m_now(start.ToTime()) {}

    std::time_t Now() const override { return m_now; }
    void Set(const LocalTime& time) { m_now = time.ToTime(); }
    void Advance(std::chrono::seconds span) { m_now += span.count(); }

private:
    std::atomic<std::time_t> m_now;
};

/// Milliseconds since some moment; never jumps or wraps.
std::int64_t MonotonicMilliseconds();

}  // namespace kuralim
