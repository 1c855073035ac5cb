#pragma once

#include <vector>

#include "base/ini_text.h"

// The [Postman] keys that say which mail passes without a teacher's look. Each rule set is a row of "0" and "1" and a
// list of addresses.

namespace kuralim::gateway {

// The places in each row. "School" is another installation of Kuralim; "Internet" is everybody else.
enum class ToSchool { All, ToBoard, ByTeacher, Listed, InternetBoard, Count };
enum class ToInternet { All, InternetBoard, Listed, Count };
enum class FromSchool { All, ToBoard, Approved, Listed, ToTeacher, ByTeacher, SameSchoolKind, InternetBoard, Count };
enum class FromInternet { All, ToBoard, Listed, ToTeacher, InternetBoard, Count };

struct RuleKeys {
    template <class Rule>
    RuleKeys(Sjis flagsKey, Sjis listKey, Rule listed, std::optional<Rule> alwaysOn)
        : flags(std::move(flagsKey)),
          list(std::move(listKey)),
          count(static_cast<int>(Rule::Count)),
          listedPlace(static_cast<int>(listed)),
          alwaysOnPlace(alwaysOn ? static_cast<int>(*alwaysOn) : -1) {}

    Sjis flags;
    Sjis list;
    int count;
    int listedPlace;
    /// Teachers' own mail never waits. -1 where the row has no place for that.
    int alwaysOnPlace;
};

RuleKeys ToSchoolKeys();
RuleKeys ToInternetKeys();
RuleKeys FromSchoolKeys();
RuleKeys FromInternetKeys();

struct RuleSet {
    static RuleSet Read(const IniText& system, const RuleKeys& keys);
    void Write(IniText& system, const RuleKeys& keys) const;

    template <class Rule>
    bool Has(Rule rule) const {
        return flags.at(static_cast<std::size_t>(rule));
    }
    /// Compares the address parts, without case.
    bool IsInAddressList(const Sjis& field) const;

    std::vector<bool> flags;
    std::vector<Sjis> addresses;
};

}  // namespace kuralim::gateway
