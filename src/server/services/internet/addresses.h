#pragma once

#include <cstdint>
#include <vector>

#include "formats/tagged_record.h"

// Reading the addresses of Internet mail, as the gateway leaves them in a record.

namespace kuralim::server {

/// Whom a text such as "１年２組３番", "3年", "10203" or "先生へ" means. What it leaves out is -1.
struct class_designation {
    static class_designation parse(const Sjis& text, std::int32_t teacherClass);
    /// From five digits.
    static class_designation of_class_number(std::int32_t classNumber);

    std::int32_t grade = -1;
    std::int32_t schoolClass = -1;
    std::int32_t number = -1;
    bool teachers = false;
};

/// An address line. A user of another Kuralim school is written "10203 name prefecture school <address>".
struct mail_address {
    static mail_address parse(const Sjis& text);

    /// Without case; an empty address equals none.
    bool is(const Sjis& other) const { return !address.empty() && address.EqualsNoCase(other); }

    Sjis address;
    Sjis code;  ///< The five digits; empty, like the rest, for anyone else.
    Sjis name;
    Sjis prefecture;
    Sjis school;
};

/// Those of the recipients TOXI and TOX2 to TOX9 who are at `address`, in that order.
std::vector<mail_address> find_recipients(const TaggedRecord& record, const Sjis& address);

inline bool mail_addressed_to(const TaggedRecord& record, const Sjis& address) {
    return !find_recipients(record, address).empty();
}

}  // namespace kuralim::server
