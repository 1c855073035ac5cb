#pragma once

#include "roster/core/editing/identity.h"

namespace kuralim::roster {

/// Settles who each name is and makes `files` say so: `stored` are the class's members so far, and those of them whom
/// no seat holds any more leave the roster. Gives the seats with their users, or nothing when the IDs have run out.
std::optional<std::vector<Seat>> EnterSeats(const School& school, RosterFiles& files, int classCode,
                                            std::vector<Seat> seats, const std::vector<StoredUser>& stored,
                                            IdentityQuestions& questions);

}  // namespace kuralim::roster
