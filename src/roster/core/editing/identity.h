#pragma once

#include <optional>
#include <vector>

#include "roster/core/editing/seat.h"
#include "roster/core/files/roster_files.h"

// Who is meant by a name that was typed into a seat. A pupil keeps notes and mail only by keeping the user ID.

namespace kuralim::roster {

struct Candidate {
    enum class Source { ThisYear, LastYear, Newcomer };

    Source source;
    /// With the seat that the source gives.
    RosterMember member;
};

/// What only the teacher knows. A choice gives a user's key, or nothing for a new user.
class IdentityQuestions {
public:
    virtual ~IdentityQuestions() = default;
    virtual std::optional<Sjis> ChooseNamesake(const Sjis& name, const std::vector<Candidate>& namesakes) = 0;
    virtual bool ConfirmRename(const Sjis& oldName, const Sjis& newName) = 0;
    /// Among those of the grade who go by another name.
    virtual std::optional<Sjis> ChooseRenamed(const Sjis& name, const std::vector<Candidate>& others) = 0;
};

/// `previous` is who had the seat before, unless they have another now.
std::optional<Sjis> FindExistingUser(const RosterFiles& files, const Sjis& name, int grade, const StoredUser& previous,
                                     IdentityQuestions& questions);

}  // namespace kuralim::roster
