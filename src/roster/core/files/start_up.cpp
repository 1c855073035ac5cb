#include "roster/core/files/start_up.h"

#include <algorithm>

#include "base/files.h"
#include "base/profile.h"

namespace kuralim::roster {
namespace {

/// For a roster without a school year that cannot be given one.
int GuessYear(const School& school, const LocalTime& today) {
    const std::vector<RosterMember> members = ReadMembers(school.RosterFile());
    if (members.empty()) {
        return SchoolYearOf(today);
    }
    const int digits = members.front().rosterNumber / 100'000;
    return SchoolYearOf({.year = digits + (digits >= 90 ? 1900 : 2000), .month = today.month});
}

void ListNewcomers(RosterFiles& files) {
    for (const RosterMember& member : files.current.Members()) {
        if (!files.lastYear.Find(member.key)) {
            files.newcomers.Put(member);
        }
    }
}

void MarkTeacherClass(RosterFiles& files, const ChooseTeacherClass& choose) {
    std::vector<int> codes;
    std::vector<Sjis> names;
    for (const RosterMember& member : files.current.Members()) {
        if (member.teacherFlag == 1 && std::find(codes.begin(), codes.end(), member.ClassCode()) == codes.end()) {
            codes.push_back(member.ClassCode());
            names.push_back(files.NameOfClass(member.ClassCode()));
        }
    }
    files.SetTeacherClass(codes.empty() ? 0 : codes.at(codes.size() > 1 ? choose(names) : 0));
}

}  // namespace

Status OpenRoster(School& school, const LocalTime& today, const ChooseTeacherClass& choose) {
    // Made here where it is missing; the group's alone, as every roster file.
    const Profile roster(school.RosterFile(), Sharing::Group);
    if (roster.GetInt("Date", "Nendo") <= 0) {
        roster.SetInt("Date", "Nendo", SchoolYearOf(today)).Ignore();
    }
    school.year = roster.GetInt("Date", "Nendo");
    if (school.year <= 0) {
        school.year = GuessYear(school, today);
    }
    if (const Status writable = CheckWritable(school.RosterFile()); !writable) {
        return writable;
    }
    return RosterFiles::Change(school, [&](RosterFiles& files) {
        if (!Exists(school.YearlyFile("MeiboNew", school.year - 1))) {
            ListNewcomers(files);
        }
        files.RepairCounters();
        if (school.HasTeacherClass() && !files.current.Ini().Find("TFlg", "Teacher")) {
            MarkTeacherClass(files, choose);
        }
    });
}

}  // namespace kuralim::roster
