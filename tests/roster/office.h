#pragma once

#include <gmock/gmock.h>

#include "base/files.h"
#include "kit/school.h"
#include "roster/core/editing/class_roster.h"
#include "roster/core/files/start_up.h"

namespace kuralim::roster {

/// Records the questions, and always takes the last choice or always none.
class Teacher : public IdentityQuestions {
public:
    std::optional<Sjis> ChooseNamesake(const Sjis& name, const std::vector<Candidate>& namesakes) override {
        return Choose("namesake " + name, namesakes);
    }
    bool ConfirmRename(const Sjis&, const Sjis& newName) override {
        asked.push_back("rename " + newName);
        return agrees;
    }
    std::optional<Sjis> ChooseRenamed(const Sjis& name, const std::vector<Candidate>& others) override {
        return Choose("transfer " + name, others);
    }

    bool agrees = false;
    std::vector<Sjis> asked;

private:
    std::optional<Sjis> Choose(const Sjis& question, const std::vector<Candidate>& candidates) {
        asked.push_back(question);
        return agrees ? std::optional(candidates.back().member.key) : std::nullopt;
    }
};

/// The sample school with its roster opened.
class Office : public testing::Test {
protected:
    Office() { EXPECT_TRUE(OpenRoster(school, now, {})); }

    ClassRoster Open(int classCode) const { return {school, *RosterFiles::Load(school), classCode}; }
    Sjis KeyOf(int classNumber) const { return UserKey(sample.Member(classNumber).userId); }
    /// Who has that seat in MEIBO.INI now.
    Sjis KeyAt(int classNumber) const { return Open(classNumber / 100).At(classNumber % 100).user.key; }

    kit::School sample;
    School school = School::Locate(sample.Programs());
    const LocalTime now = SystemClock().LocalNow();
    Teacher teacher;
};

}  // namespace kuralim::roster
