#include "server/services/address_book/member_keys.h"

#include <map>

#include "base/format.h"

namespace kuralim::server {

Sjis member_section(std::int64_t number) {
    return Format("Member %d", number);
}

std::optional<std::int32_t> member_number(const Sjis& section) {
    const Sjis digits = section.After(" ");
    return section.StartsWith("Member ") && digits.IsDigits() ? digits.ParseInt() : std::nullopt;
}

std::vector<Sjis> member_sections(const IniText& book, std::int64_t last) {
    std::map<std::int32_t, Sjis> byNumber;
    for (const Sjis& section : book.Sections()) {
        if (const std::int32_t number = member_number(section).value_or(0); number >= 1 && number <= last) {
            byNumber.emplace(number, section);
        }
    }
    std::vector<Sjis> sections;
    sections.reserve(byNumber.size());
    for (const auto& [number, section] : byNumber) {
        sections.push_back(section);
    }
    return sections;
}

TaggedRecord read_member(const IniText& book, const Sjis& section, std::span<const MemberKey> keys) {
    TaggedRecord record = {{"SECT", section}};
    for (const MemberKey& row : keys) {
        if (const Sjis value = book.Get(section, row.name(), Sjis::FromUtf8(row.fallback)); !value.empty()) {
            record[row.tag] = value;
        }
    }
    return record;
}

}  // namespace kuralim::server
