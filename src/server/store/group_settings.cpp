#include "server/store/group_settings.h"

#include <algorithm>
#include <array>

#include "formats/database_files.h"

namespace kuralim::server {
namespace {

constexpr size_t kMaxValueSize = 255;
constexpr int kMaxAge = 99;

struct GroupKey {
    Tag tag;
    std::string_view key;
    std::string_view fallback = {};

    Sjis name() const { return Sjis::FromBytes(key); }
};

constexpr Tag kCreationDate = "YEAR";
constexpr Tag kShortName = "CTLG";

constexpr GroupKey kGroupKeys[] = {
    {"NAME", "Name"},           {"NAMK", "KanaName"},
    {"KYOK", "Kyouka"},         {"NMSK", "NameMask", "1"},
    {"GAKN", "Gakunen"},        {kShortName, "ShortName"},
    {"SCLT", "SchoolTel"},      {"SCLN", "SchoolName"},
    {"SCLP", "Prefecture"},     {"SCLC", "City"},
    {"OYA ", "Total_Oya", "0"}, {"KO  ", "Total_Ko", "0"},
    {"TMSK", "TitleMask", "0"}, {"KMSK", "KeywordMask", "0"},
    {"EDIT", "Editmode", "0"},  {"EXCG", "Exchangemode", "1"},
    {"DELF", "Delete", "0"},    {"MAP ", "MapMode", "0"},
    {"UPD ", "Update"},         {kCreationDate, "CreateDate", "19990401"},
};

int grade_of(const Sjis& text) {
    if (text == "先生") {
        return GroupSettings::kTeachersGrade;
    }
    const std::array<Sjis, 10> grades{"全校", "１年", "２年", "３年", "４年", "５年", "６年", "７年", "８年", "９年"};
    const auto found = std::ranges::find(grades, text);
    return found != grades.end() ? static_cast<int>(found - grades.begin()) : GroupSettings::kWholeSchool;
}

/// School years begin in April.
int school_year(int year, int month) {
    return month >= 1 && month <= 3 ? year - 1 : year;
}

int age_of(const Sjis& created, const LocalTime& today) {
    const int age =
        school_year(today.year, today.month) - school_year(created.Mid(0, 4).ToInt(), created.Mid(4, 2).ToInt());
    return age >= 1 && age <= kMaxAge ? age : 0;
}

}  // namespace

bool GroupSettings::read_group(const IniText& directory, int group, const Server& server) {
    const Sjis section = DatabaseSection(group);
    if (directory.Get(section, "Name").empty() || !IsPlainName(directory.Get(section, "ShortName"))) {
        return false;
    }
    number = group;
    for (const GroupKey& row : kGroupKeys) {
        tags[row.tag] = directory.Get(section, row.name(), Sjis::FromBytes(row.fallback)).Left(kMaxValueSize);
    }
    tags["DBNM"] = Sjis::Number(group);
    grade = grade_of(tags.Get("GAKN"));
    age = server.config.school.has_tel(tags.Get("SCLT")) ? age_of(tags.Get(kCreationDate), server.clock.LocalNow()) : 0;
    owners.clear();
    owners.parse(directory.Get(section, "Owner"));
    return true;
}

void GroupSettings::write(IniText& directory) const {
    for (const GroupKey& row : kGroupKeys) {
        if (row.tag != kCreationDate) {
            directory.Set(DatabaseSection(number), row.name(), tags.Get(row.tag));
        }
    }
}

void GroupSettings::write_request(IniText& directory, int group, const TaggedRecord& request) {
    for (const GroupKey& row : kGroupKeys) {
        if (row.tag != kShortName && request.HasTag(row.tag)) {
            directory.Set(DatabaseSection(group), row.name(), request.Get(row.tag));
        }
    }
}

bool GroupSettings::is_usable_name(const Sjis& name) {
    return std::ranges::any_of(name.View(), [](uint8_t byte) { return byte > ' ' && byte != '"' && byte != '\''; });
}

}  // namespace kuralim::server
