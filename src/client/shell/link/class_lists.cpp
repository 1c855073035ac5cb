#include "client/shell/link/class_lists.h"

#include <algorithm>

#include "base/format.h"

namespace kuralim::client {

std::vector<SchoolClass> FetchClasses(ServerLink& link) {
    std::vector<SchoolClass> classes;
    for (const Sjis& line : link.AskLines("20 CLASNAME_GET").value_or(std::vector<Sjis>())) {
        classes.push_back({line.Mid(0, 3), line.Mid(4)});
    }
    std::ranges::stable_sort(classes, {}, &SchoolClass::key);
    return classes;
}

std::optional<std::vector<Sjis>> FetchSeats(ServerLink& link, int grade, int classNumber) {
    return link.AskLines(Format("001 GET-CLASS C%d%02d\n", grade, classNumber));
}

std::vector<Sjis> FetchSubjects(ServerLink& link) {
    return link.AskLines("435 KAMOKU_GET").value_or(std::vector<Sjis>());
}

}  // namespace kuralim::client
