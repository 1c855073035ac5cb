#pragma once

#include <functional>
#include <vector>

#include "roster/core/files/roster_files.h"

namespace kuralim::roster {

/// Gives the position of the one class, of several that were teachers', that stays so.
using ChooseTeacherClass = std::function<std::size_t(const std::vector<Sjis>& classNames)>;

/// Sets the school year, writing it if the roster has none, and mends what older versions and other hands have left:
/// the list of this year's newcomers, the counters and the teachers' class. Fails when the roster cannot be written; it
/// can still be looked at then.
Status OpenRoster(School& school, const LocalTime& today, const ChooseTeacherClass& choose);

}  // namespace kuralim::roster
