#include "server/services/address_book/member_keys.h"

#include <algorithm>
#include <map>

#include "base/format.h"

namespace kuralim::server {
namespace {

/// Whether `text` is `name` (plain ASCII) in any case: no byte of a double-byte character is ASCII in its place.
bool IsNameNoCase(std::string_view text, std::string_view name) {
    const auto upper = [](char byte) {
        return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
    };
    return text.size() == name.size() && std::equal(text.begin(), text.end(), name.begin(),
                                                    [&](char one, char other) { return upper(one) == upper(other); });
}

}  // namespace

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
    // The member's lines are walked once, where a question for each key would look up the section thirty times: a
    // start reads every member of the book.
    std::vector<bool> present(keys.size());
    book.VisitEntries(section, [&](const Sjis& key, const Sjis& value) {
        const auto row = std::find_if(keys.begin(), keys.end(),
                                      [&](const MemberKey& each) { return IsNameNoCase(key.Raw(), each.key); });
        if (row != keys.end() && !present[static_cast<std::size_t>(row - keys.begin())]) {
            present[static_cast<std::size_t>(row - keys.begin())] = true;
            if (!value.empty()) {
                record[row->tag] = value;
            }
        }
    });
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!present[i] && *keys[i].fallback != '\0') {
            record[keys[i].tag] = Sjis::FromUtf8(keys[i].fallback);
        }
    }
    return record;
}

}  // namespace kuralim::server
