#include "client/shell/link/class_lists.h"

#include <algorithm>

#include "base/format.h"

namespace kuralim::client {

std::vector<SchoolClass> FetchClasses(ServerLink& link) {
    std::vector<SchoolClass> classes;
    for (const Sjis& line : link.AskLines(CommandLine(CommandCode::ClasnameGet)).value_or(std::vector<Sjis>())) {
        classes.push_back({line.Mid(0, 3), line.Mid(4)});
    }
    std::ranges::stable_sort(classes, {}, &SchoolClass::key);
    return classes;
}

std::optional<std::vector<Sjis>> FetchSeats(ServerLink& link, int grade, int classNumber) {
    return link.AskLines(CommandLine(CommandCode::GetClass, Format("C%d%02d\n", grade, classNumber)));
}

std::vector<Sjis> FetchSubjects(ServerLink& link) {
    return link.AskLines(CommandLine(CommandCode::KamokuGet)).value_or(std::vector<Sjis>());
}

}  // namespace kuralim::client
