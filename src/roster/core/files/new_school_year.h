#pragma once

#include "roster/core/files/school.h"

namespace kuralim::roster {

struct NewYearState {
    bool mayStart = false;
    /// The teacher is asked before editing a class of the old year.
    bool isOverdue = false;
};

NewYearState CheckNewYear(const School& school, const LocalTime& today);

enum class NewYearResult { Done, CannotRead, CannotWrite };

/// Keeps the roster as last year's, leaves only the teachers in the new one, empties the boards, and removes the data
/// of those who were not on the roster all year. Nothing is removed until the copies and the new roster are written;
/// `school.year` has moved on exactly when they are.
NewYearResult TurnOverSchoolYear(School& school, const LocalTime& now);
/// What the teacher is asked before TurnOverSchoolYear, which says what becomes of the boards' posts.
Sjis NewYearQuestion(const School& school);

/// An address book's "2年3組4番 山田" a year later: "3年 山田", or the name alone after the highest grade.
Sjis PromoteMemo(const Sjis& memo, int schoolKind);

}  // namespace kuralim::roster
