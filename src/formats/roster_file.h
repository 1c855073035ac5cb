#pragma once

#include <cstdint>
#include <vector>

#include "base/ini_text.h"
#include "base/path.h"
#include "formats/field_scanner.h"

// Reads MEIBO.INI, its yearly copies and CLASNAME.INI. See docs/roster-files.md.

namespace kuralim {

inline constexpr char kRosterFileName[] = "MEIBO.INI";
inline constexpr char kClassNameFileName[] = "CLASNAME.INI";

/// One line of [Member]: U030001="name",0,,0510105
struct RosterMember {
    Sjis key;  ///< "U" and the user ID.
    Sjis name;
    std::int32_t teacherFlag = 0;    ///< Only set in files of version 4 and earlier.
    std::int32_t classOverride = 0;  ///< Above 100, the class code that the server reports instead of the seat's.
    std::int32_t rosterNumber = 0;   ///< Two digits of the school year, then the class-number.

    static RosterMember Parse(const Sjis& key, const Sjis& value,
                              FieldScanner::QuotedComma quotedComma = FieldScanner::QuotedComma::EndsField);
    /// The value as the roster manager writes it.
    Sjis Value() const;

    std::uint32_t UserId() const { return static_cast<std::uint32_t>(key.Mid(1).ToInt()); }
    /// Grade * 10000 + class * 100 + seat.
    std::int32_t ClassNumber() const {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(rosterNumber) % 100000);
    }
    /// Grade * 100 + class.
    std::int32_t ClassCode() const { return ClassNumber() / 100; }
    std::int32_t Grade() const { return ClassNumber() / 10000; }
    std::int32_t Seat() const { return ClassNumber() % 100; }
};

/// The members of a section in file order, doubles included. A missing file has none.
std::vector<RosterMember> ReadMembers(const Path& file, const Sjis& section = "Member",
                                      FieldScanner::QuotedComma quotedComma = FieldScanner::QuotedComma::EndsField);
std::vector<RosterMember> ReadMembers(const IniText& roster, const Sjis& section = "Member",
                                      FieldScanner::QuotedComma quotedComma = FieldScanner::QuotedComma::EndsField);

struct ClassName {
    Sjis key;  ///< Grade * 100 + class, as written.
    Sjis name;

    std::int32_t Code() const { return key.ToInt(); }
};

/// The classes of [Class] in file order.
std::vector<ClassName> ReadClassNames(const Path& file);

/// "U" and six digits: a member's key, and the name of the member's folders.
Sjis UserKey(std::uint32_t userId);

}  // namespace kuralim
