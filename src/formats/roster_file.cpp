#include "formats/roster_file.h"

#include "base/format.h"
#include "base/profile.h"

namespace kuralim {

RosterMember RosterMember::Parse(const Sjis& key, const Sjis& value, FieldScanner::QuotedComma quotedComma) {
    RosterMember member;
    member.key = key;
    CsvScan(value, "%s%d%d%lu", {&member.name, &member.teacherFlag, &member.classOverride, &member.rosterNumber},
            quotedComma);
    return member;
}

Sjis RosterMember::Value() const {
    return Format("\"%s\",%d,,%07d", name, teacherFlag, rosterNumber);
}

std::vector<RosterMember> ReadMembers(const Path& file, const Sjis& section, FieldScanner::QuotedComma quotedComma) {
    return ReadMembers(*Profile(file).Read(), section, quotedComma);
}

std::vector<RosterMember> ReadMembers(const IniText& roster, const Sjis& section,
                                      FieldScanner::QuotedComma quotedComma) {
    std::vector<RosterMember> members;
    for (const Sjis& line : roster.Lines(section)) {
        const std::size_t equals = line.Find('=');
        if (line[0] == 'U' && equals != Sjis::npos) {
            members.push_back(RosterMember::Parse(line.Mid(0, equals).Trimmed(), line.Mid(equals + 1), quotedComma));
        }
    }
    return members;
}

std::vector<ClassName> ReadClassNames(const Path& file) {
    std::vector<ClassName> classes;
    for (IniText::Entry& entry : Profile(file).Read()->Entries("Class")) {
        classes.push_back({std::move(entry.key), std::move(entry.value)});
    }
    return classes;
}

Sjis UserKey(std::uint32_t userId) {
    return Format("U%06lu", userId);
}

}  // namespace kuralim
