#include "base/files.h"
#include "base/format.h"
#include "kit/figures.h"
#include "kit/school.h"
#include "roster/core/editing/class_roster.h"
#include "roster/core/files/new_school_year.h"
#include "roster/core/files/start_up.h"

using namespace kuralim;
using namespace kuralim::roster;

namespace {

class AlwaysNew : public IdentityQuestions {
    std::optional<Sjis> ChooseNamesake(const Sjis&, const std::vector<Candidate>&) override { return {}; }
    bool ConfirmRename(const Sjis&, const Sjis&) override { return false; }
    std::optional<Sjis> ChooseRenamed(const Sjis&, const std::vector<Candidate>&) override { return {}; }
};

/// Enters forty pupils with passwords, and gives the time of the save.
double SaveClass(const School& school, int classCode, int namedAfterClass) {
    ClassRoster roster(school, *RosterFiles::Load(school), classCode);
    for (int seat = 1; seat <= kit::kClassSize; ++seat) {
        roster.SetName(seat, Format("児童　%d-%d", namedAfterClass, seat));
        roster.SetPassword(seat, Format("pw%d", classCode + seat));
    }
    AlwaysNew questions;
    return bench::Milliseconds([&] { bench::Require(roster.SaveRoster(questions).Ok(), "saving a class"); });
}

/// One member renamed by the roster manager, in a roster of this many; the roster is written anew first.
double RenameAmong(const School& school, int members) {
    Sjis roster = Format("[Date]\r\nNendo=%d\r\n[Member]\r\n", school.year);
    for (int serial = 1; serial <= members; ++serial) {
        // In six grades of twenty classes, as many as the year's serials allow.
        const int grade = serial % 6 + 1;
        const int classNumber = serial / 6 % 20 + 1;
        const RosterMember member{.key = Format("U25%04d", serial + 1),
                                  .name = "やまだ　たろう",
                                  .rosterNumber = 2500000 + grade * 10000 + classNumber * 100 + serial / 120 % 40 + 1};
        roster += member.key + "=" + member.Value() + "\r\n";
    }
    bench::Require(ReplaceFile(school.RosterFile(), roster).Ok(), "writing the roster");
    int round = 0;
    const auto rename = [&] {
        const Status renamed = RosterFiles::Change(school, [&](RosterFiles& files) {
            bench::Require(files.current.Rename("U250002", Format("やまだ　じろう%d", ++round)), "finding the member");
        });
        bench::Require(renamed.Ok(), "renaming a member");
    };
    rename();
    return bench::Milliseconds(rename, 21);
}

}  // namespace

int main() {
    const kit::School sample;
    School school = School::Locate(sample.Programs());
    const LocalTime now = SystemClock().LocalNow();
    bench::Require(OpenRoster(school, now, {}).Ok(), "opening the roster");
    double newClass = 0;
    for (const int classCode : ClassRange{1, 6, 3, 6}.Codes()) {
        newClass = SaveClass(school, classCode, classCode);
    }
    bench::Report("Save a class of new pupils in a school of 1,000", newClass, 200, "ms");
    const double newYear = bench::Milliseconds(
        [&] { bench::Require(TurnOverSchoolYear(school, now) == NewYearResult::Done, "starting the year"); });
    bench::Report("Start the new school year there", newYear, 5000, "ms");
    bench::Report("Save a class of pupils who move up", SaveClass(school, 403, 303), 200, "ms");
    // Now the data of the pupils who were not entered again goes.
    const double leaving = bench::Milliseconds(
        [&] { bench::Require(TurnOverSchoolYear(school, now) == NewYearResult::Done, "starting the next year"); });
    bench::Report("Start the year after, removing those who left", leaving, 5000, "ms");
    const double inSmall = RenameAmong(school, 100);
    bench::ReportAgainst("Rename a member in a roster of 8,100", RenameAmong(school, 8100), 2, "in one of 100", inSmall,
                         "ms");
}
