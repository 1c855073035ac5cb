#pragma once

#include <optional>
#include <vector>

#include "client/shell/link/server_link.h"

namespace kuralim::client {

/// Drop-down lists show this much of a class's name.
inline constexpr std::size_t kListedClassNameBytes = 20;

struct SchoolClass {
    Sjis key;  ///< Grade (1 digit) and class (2 digits).
    Sjis name;

    int Grade() const { return key.Mid(0, 1).ToInt(); }
    int Number() const { return key.Mid(1, 2).ToInt(); }
};

/// In the order of their keys; none when the server refuses.
std::vector<SchoolClass> FetchClasses(ServerLink& link);

/// The names of a class by seat, from seat 1, empty for a free seat. Nothing when there is no such class.
std::optional<std::vector<Sjis>> FetchSeats(ServerLink& link, int grade, int classNumber);

/// The school's subjects, which name note folders and database categories.
std::vector<Sjis> FetchSubjects(ServerLink& link);

}  // namespace kuralim::client
