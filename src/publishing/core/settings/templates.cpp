#include "publishing/core/settings/templates.h"

#include <algorithm>

#include "base/files.h"
#include "formats/admin_paths.h"
#include "publishing/core/html/markup.h"

namespace kuralim::publishing {
namespace {

constexpr int kElementarySchool = 1;
constexpr int kSecondarySchool = 2;

}  // namespace

HeaderTemplate HeaderTemplate::Main(Section section) {
    return {section, "MainHeader", section == Section::Boards ? Sjis("bsmnhed.htm") : Sjis("dbmnhed.htm")};
}

HeaderTemplate HeaderTemplate::Sub(Section section) {
    return {section, "Sub1Header", section == Section::Boards ? Sjis("bss1hed.htm") : Sjis("dbs1hed.htm")};
}

std::vector<HeaderTemplate> HeaderTemplate::All() {
    return {Main(Section::Databases), Sub(Section::Databases), Main(Section::Boards), Sub(Section::Boards)};
}

Path HeaderTemplate::File(const IniText& settings, const Path& siteRoot) const {
    const Sjis named = settings.Get(SectionName(section), key);
    return named.empty() ? siteRoot / usualName : Path(named);
}

bool IsTemplateName(const Sjis& name) {
    return std::ranges::any_of(HeaderTemplate::All(),
                               [&](const HeaderTemplate& each) { return name.EqualsNoCase(each.usualName); });
}

Sjis FillPlaceholders(const Sjis& page, const IniText& system) {
    const int type = system.GetInt(kSchoolSection, kSchoolKindKey);
    if (type != kElementarySchool && type != kSecondarySchool) {
        return page;
    }
    const Sjis worded =
        type == kElementarySchool ? page.Replaced("○○学校の生徒たちが、", "○○学校の児童たちが、") : page;
    return worded.Replaced("○○学校", EscapeHtml(system.Get(kSchoolSection, kSchoolNameKey)));
}

void FillPlaceholders(const Path& siteRoot, const IniText& settings, const IniText& system) {
    std::vector<Path> files = {siteRoot / kTopPageName};
    for (const HeaderTemplate& each : HeaderTemplate::All()) {
        files.push_back(each.File(settings, siteRoot));
    }
    for (const Path& file : files) {
        if (const Result<Sjis> page = ReadText(file)) {
            if (const Sjis filled = FillPlaceholders(*page, system); filled != *page) {
                ReplaceFile(file, filled).Ignore();
            }
        }
    }
}

void PreserveTopPage(const Path& siteRoot) {
    const Path page = siteRoot / kTopPageName;
    const Path first = page.WithExtension(".org");
    CopyFile(first, page, IfExists::Fail).Ignore();
    CopyFile(page, first, IfExists::Fail).Ignore();
}

}  // namespace kuralim::publishing
