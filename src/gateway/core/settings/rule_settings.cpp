#include "gateway/core/settings/rule_settings.h"

#include <algorithm>

#include "base/format.h"
#include "gateway/core/mail/addresses.h"

namespace kuralim::gateway {
namespace {

constexpr char kSection[] = "Postman";

Sjis ListKey(const RuleKeys& keys, std::size_t index) {
    return Format("%s%d", keys.list, index);
}

}  // namespace

RuleKeys ToSchoolKeys() {
    return {"SndSelectA", "SndListA", ToSchool::Listed, {ToSchool::ByTeacher}};
}

RuleKeys ToInternetKeys() {
    return {"SndSelectB", "SndListB", ToInternet::Listed, {}};
}

RuleKeys FromSchoolKeys() {
    return {"RcvSelectA", "RcvListA", FromSchool::Listed, {FromSchool::ToTeacher}};
}

RuleKeys FromInternetKeys() {
    return {"RcvSelectB", "RcvListB", FromInternet::Listed, {FromInternet::ToTeacher}};
}

RuleSet RuleSet::Read(const IniText& system, const RuleKeys& keys) {
    RuleSet rules;
    const Sjis row = system.Get(kSection, keys.flags);
    for (int place = 0; place < keys.count; ++place) {
        rules.flags.push_back(row[place] == '1' || place == keys.alwaysOnPlace);
    }
    for (;;) {
        Sjis address = system.Get(kSection, ListKey(keys, rules.addresses.size()));
        if (address.empty()) {
            return rules;
        }
        rules.addresses.push_back(std::move(address));
    }
}

void RuleSet::Write(IniText& system, const RuleKeys& keys) const {
    Sjis row;
    for (const bool on : flags) {
        row += on ? '1' : '0';
    }
    system.Set(kSection, keys.flags, row);
    for (std::size_t index = 0; index < addresses.size(); ++index) {
        system.Set(kSection, ListKey(keys, index), addresses[index]);
    }
    for (std::size_t index = addresses.size(); system.Find(kSection, ListKey(keys, index)); ++index) {
        system.Remove(kSection, ListKey(keys, index));
    }
}

bool RuleSet::IsInAddressList(const Sjis& field) const {
    const Sjis wanted = SplitAddress(field).address;
    return std::any_of(addresses.begin(), addresses.end(),
                       [&](const Sjis& entry) { return SplitAddress(entry).address.EqualsNoCase(wanted); });
}

}  // namespace kuralim::gateway
