#include "roster/core/editing/identity.h"

#include <algorithm>

#include "roster/core/editing/names.h"

namespace kuralim::roster {
namespace {

using Source = Candidate::Source;

/// The grades from 7 on are for staff and special classes, where nobody moves up.
bool LeadsToGrade(const RosterMember& lastYear, int grade) {
    constexpr int kFirstStandingGrade = 7;
    return lastYear.Grade() == grade - 1 || (grade >= kFirstStandingGrade && lastYear.Grade() == grade);
}

std::vector<Candidate> Namesakes(const RosterFiles& files, const Sjis& name, int grade) {
    std::vector<Candidate> found;
    const auto add = [&](Source source, const MemberFile& file) {
        for (const RosterMember& member : file.Members()) {
            const bool fits = source == Source::LastYear ? LeadsToGrade(member, grade) : member.Grade() == grade;
            if (fits && IsSameName(member.name, name) &&
                std::none_of(found.begin(), found.end(),
                             [&](const Candidate& c) { return c.member.key == member.key; })) {
                found.push_back({source, member});
            }
        }
    };
    add(Source::ThisYear, files.current);
    add(Source::LastYear, files.lastYear);
    add(Source::Newcomer, files.newcomers);
    return found;
}

std::vector<Candidate> OthersOfLastYear(const RosterFiles& files, int grade) {
    std::vector<Candidate> others;
    for (const RosterMember& member : files.lastYear.Members()) {
        if (LeadsToGrade(member, grade)) {
            const std::optional<RosterMember> seated = files.current.Find(member.key);
            others.push_back({seated ? Source::ThisYear : Source::LastYear, seated.value_or(member)});
        }
    }
    std::stable_partition(others.begin(), others.end(),
                          [](const Candidate& c) { return c.source == Source::ThisYear; });
    return others;
}

}  // namespace

std::optional<Sjis> FindExistingUser(const RosterFiles& files, const Sjis& name, int grade, const StoredUser& previous,
                                     IdentityQuestions& questions) {
    if (const std::vector<Candidate> namesakes = Namesakes(files, name, grade); !namesakes.empty()) {
        // Somebody who has a seat in any grade is not taken from it without a word.
        const bool isClear = namesakes.size() == 1 && !files.current.Find(namesakes.front().member.key);
        return isClear ? namesakes.front().member.key : questions.ChooseNamesake(name, namesakes);
    }
    if (!previous.key.empty() && questions.ConfirmRename(previous.name, name)) {
        return previous.key;
    }
    const std::vector<Candidate> others = grade > 1 ? OthersOfLastYear(files, grade) : std::vector<Candidate>();
    return others.empty() ? std::nullopt : questions.ChooseRenamed(name, others);
}

}  // namespace kuralim::roster
