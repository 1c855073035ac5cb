#pragma once

#include <cstdint>
#include <optional>

#include "base/clock.h"
#include "base/sjis.h"

namespace kuralim::server {

inline constexpr char kServerVersion[] = "6.5r46";

/// The leading bytes above the blank, at most `limit` of them.
Sjis copy_word(const Sjis& text, std::size_t limit = Sjis::npos);

/// The text from its n-th word on, counted from 1; words are separated by blanks and tabs.
Sjis arg_field(const Sjis& text, int n);

/// The leading digits of a text, as user IDs, class-numbers and telephone numbers are read.
std::uint32_t get_digits(const Sjis& text);

/// YYYYMMDDhhmmss
Sjis date_stamp(const Clock& clock);

/// `layout` with each '9' replaced by the next digit of `digits`, or by '0' when they are used up.
Sjis fill_digits(const Sjis& layout, const Sjis& digits);

/// A calendar day as the number YYYYMMDD.
using Day = std::int32_t;

/// The day of a date stamp; nothing when it does not begin with one.
std::optional<Day> day_of_stamp(const Sjis& stamp);
Day day_of_time(std::time_t time);
Day days_ago(const Clock& clock, int days);

/// The last day that counts as old under a HoldDates setting; nothing when the setting turns the purge off.
std::optional<Day> cut_off_day(const Clock& clock, int holdDates);

}  // namespace kuralim::server
