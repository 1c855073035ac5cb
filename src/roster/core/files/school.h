#pragma once

#include <optional>

#include "base/clock.h"
#include "base/path.h"
#include "base/result.h"

namespace kuralim::roster {

inline constexpr int kGrades = 9;
inline constexpr int kClassesPerGrade = 20;
inline constexpr int kSeats = 99;
/// Its members' IDs begin with 80, and up to version 4 they are the teachers.
inline constexpr int kStaffGrade = 9;

/// Where the school's files lie, and which school year they are in.
struct School {
    /// The school year is not known yet; see `OpenRoster`.
    static School Locate(const Path& programFolder);

    /// From version 5 on, one class is marked as the teachers'.
    bool HasTeacherClass() const { return version >= 5; }

    Path SystemFile() const;
    Path RosterFile() const;
    Path ClassNameFile() const;
    /// Such as Meibo.05 for ("Meibo", 2005).
    Path YearlyFile(const Sjis& stem, int ofYear) const;

    /// Empty when the user has none. Nothing when PASSWORD.TXT is there but cannot be read: whether there is a
    /// password nobody can tell, so the seat shows none entered and saving leaves the file alone.
    std::optional<Sjis> ReadPassword(const Sjis& key) const;
    Status WritePassword(const Sjis& key, const Sjis& password) const;

    Path programFolder;
    Path etcFolder;
    /// Without kuralimPath all four are empty, and no user's or board's folder is touched.
    Path kuralimPath;
    Path homePath;
    Path networkPath;
    Path noteDataPath;
    /// Where the file dialogs open first.
    Path meiboDir;
    /// Of Notever.txt; 0 without that file.
    int version = 0;
    int year = 0;
};

/// The calendar year in whose April the school year of that day began.
int SchoolYearOf(const LocalTime& day);

/// "U" and six digits.
bool IsUserKey(const Sjis& name);

}  // namespace kuralim::roster
