#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <set>

#include "base/clock.h"
#include "base/ini_text.h"

namespace kuralim::server {

/// When the gateway is run: at times of the day, or some minutes after each run.
class Schedule {
public:
    /// From [Postman] of NOTESYS.INI.
    explicit Schedule(const IniText& settings);

    /// Nothing when the gateway is never run. A time in the current minute counts as passed.
    std::optional<std::time_t> next_run(std::time_t now) const;

private:
    void add_times(std::size_t dayKind, const Sjis& text);

    std::chrono::minutes m_interval{0};
    /// Minutes after midnight, for weekdays, Saturdays and Sundays.
    std::array<std::set<int>, 3> m_times;
};

}  // namespace kuralim::server
