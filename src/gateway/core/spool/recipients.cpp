#include "gateway/core/spool/recipients.h"

#include <algorithm>
#include <set>

#include "base/format.h"
#include "formats/japanese_text.h"

namespace kuralim::gateway {
namespace {

bool HasBoard(const GatewaySettings& settings, int classValue) {
    return std::any_of(settings.boards.begin(), settings.boards.end(),
                       [&](const BoardGroup& board) { return board.classCode == classValue; });
}

int HighestGrade(int schoolKind) {
    const bool isSecondarySchool = schoolKind >= 2 && schoolKind <= 5;
    return isSecondarySchool ? 3 : 6;
}

}  // namespace

std::vector<RecipientPlace> ListPlaces(const GatewaySettings& settings) {
    std::vector<RecipientPlace> places;
    if (HasBoard(settings, kWholeSchoolClass)) {
        places.push_back({"全校"});
    }
    std::set<int> grades;
    for (const ClassName& schoolClass : settings.classes) {
        const int grade = schoolClass.Code() / 100;
        if (grade >= 1 && grade <= HighestGrade(settings.schoolKind) && grades.insert(grade).second &&
            HasBoard(settings, grade)) {
            places.push_back({ToWideDigits(grade) + "年"});
        }
    }
    for (const ClassName& schoolClass : settings.classes) {
        places.push_back({schoolClass.name, schoolClass.Code()});
    }
    return places;
}

std::vector<RecipientChoice> FillMembers(const GatewaySettings& settings, const RecipientPlace& place) {
    constexpr std::size_t kClassNameWidth = 10;
    std::vector<RecipientChoice> choices;
    if (place.classCode == 0) {
        return choices;
    }
    if (HasBoard(settings, place.classCode == settings.teacherClassCode ? kTeachersClass : place.classCode)) {
        choices.push_back({"クラスの掲示板", {place.name.Fitted(kClassNameWidth)}});
    }
    for (const RosterMember& member : ReadMembers(settings.paths.etcFolder / kRosterFileName)) {
        if (member.ClassCode() == place.classCode) {
            choices.push_back(
                {Format("%2d番 %s", member.Seat(), member.name), {Format("%05d", member.ClassNumber()), true}});
        }
    }
    return choices;
}

}  // namespace kuralim::gateway
