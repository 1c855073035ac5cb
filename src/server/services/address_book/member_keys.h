#pragma once

#include <optional>
#include <span>

#include "base/ini_text.h"
#include "formats/tagged_record.h"

// Both address books keep each entry in a section "Member n" of an INI file, with one key for each tag.

namespace kuralim::server {

struct MemberKey {
    Tag tag;
    const char* key;  ///< Plain ASCII.
    const char* fallback;

    Sjis name() const { return Sjis::FromUtf8(key); }
};

Sjis member_section(std::int64_t number);
/// The n of "Member n"; nothing for any other name.
std::optional<std::int32_t> member_number(const Sjis& section);
/// The member sections numbered from 1 to `last` that exist, in the order of their numbers.
std::vector<Sjis> member_sections(const IniText& book, std::int64_t last);

/// SECT, and a tag for each key whose value, or else whose fallback, is not empty.
TaggedRecord read_member(const IniText& book, const Sjis& section, std::span<const MemberKey> keys);

}  // namespace kuralim::server
