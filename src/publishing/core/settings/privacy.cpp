#include "publishing/core/settings/privacy.h"

namespace kuralim::publishing {

Privacy Privacy::Parse(const Sjis& value) {
    return {.showsSurname = value == "ON" || value == "LAST", .showsGivenName = value == "ON" || value == "FIRST"};
}

Sjis Privacy::Text() const {
    if (showsSurname == showsGivenName) {
        return OnOff(showsSurname);
    }
    return showsSurname ? Sjis("LAST") : Sjis("FIRST");
}

Sjis Privacy::Apply(const Sjis& name) const {
    if (showsSurname == showsGivenName) {
        return showsSurname ? name : Sjis();
    }
    const std::optional<SplitName> parts = SplitName::Of(name);
    if (!parts) {
        return "?";
    }
    return showsSurname ? parts->surname + parts->separator : parts->givenName;
}

std::optional<SplitName> SplitName::Of(const Sjis& name) {
    const Sjis separator = name.Contains("　") ? Sjis("　") : Sjis(" ");
    SplitName parts{name.Before(separator), separator, name.After(separator)};
    // A blank before or behind the whole name separates nothing.
    const auto isBlank = [](const Sjis& part) { return part.Replaced("　", "").Trimmed().empty(); };
    if (isBlank(parts.surname) || isBlank(parts.givenName)) {
        return std::nullopt;
    }
    return parts;
}

Privacy StandardPrivacy(const IniText& settings) {
    return Privacy::Parse(settings.Get(kStandardSection, "WHO"));
}

Privacy ResolveNamePrivacy(const IniText& settings, Entry entry) {
    const bool hasOwnRule = entry.IsOn(settings, "SPECIAL") || entry.IsOn(settings, "NONAME");
    const Sjis own = entry.Get(settings, "WHO");
    return hasOwnRule && own != "STANDARD" ? Privacy::Parse(own) : StandardPrivacy(settings);
}

}  // namespace kuralim::publishing
