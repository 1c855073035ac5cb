#include "server/services/internet/addresses.h"

#include <algorithm>
#include <array>

#include "base/format.h"

namespace kuralim::server {
namespace {

constexpr std::size_t kClassNumberDigits = 5;
constexpr char kTeachers[] = "先生";

Sjis skip_blanks(Sjis text) {
    while (text.StartsWith(" ") || text.StartsWith("　")) {
        text = text.Mid(text.CharSizeAt(0));
    }
    return text;
}

/// The value of an ASCII or a full-width digit.
std::optional<int> digit_of(std::uint16_t code) {
    constexpr std::uint16_t kFullWidthZero = 0x824f;
    const int value = code - (code < kFullWidthZero ? '0' : kFullWidthZero);
    return value >= 0 && value <= 9 ? std::optional(value) : std::nullopt;
}

/// "先生" before more text stands for the teachers' class.
Sjis teacher_alias(const Sjis& text, std::int32_t teacherClass) {
    const Sjis rest = text.After(kTeachers);
    if (rest.empty()) {
        return text;
    }
    const int grade = teacherClass / 100;
    const int schoolClass = teacherClass % 100;
    return (schoolClass == 0 ? Format("%d年", grade) : Format("%d年%d組", grade, schoolClass)) + rest;
}

/// Reads numbers that are each followed by 年, 組 or 番, in that order, or else a plain class-number.
class_designation read_numbers(const Sjis& text) {
    constexpr std::int32_t kTooLarge = 1000000;
    const std::vector<std::uint16_t> markers = Sjis("年組番").Codes();
    std::array<std::int32_t, 3> fields = {-1, -1, -1};
    auto marker = markers.begin();
    std::int32_t value = 0;
    std::size_t digits = 0;
    for (const std::uint16_t code : text.Codes()) {
        if (const std::optional<int> digit = digit_of(code)) {
            value = std::min(value * 10 + *digit, kTooLarge);
            ++digits;
            continue;
        }
        marker = std::find(marker, markers.end(), code);
        if (digits == 0 || marker == markers.end()) {
            break;
        }
        if (value > 0) {
            fields[static_cast<std::size_t>(marker - markers.begin())] = value;
        }
        value = 0;
        digits = 0;
    }
    return digits == kClassNumberDigits ? class_designation::of_class_number(value)
                                        : class_designation{fields[0], fields[1], fields[2]};
}

/// What stands between "<" and ">", or else the first word; comments in parentheses do not count.
Sjis address_part(const Sjis& text, bool& isBracketed) {
    Sjis collected;
    int depth = 0;
    for (const char c : text.Raw()) {
        if (c == '(' || depth > 0) {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        } else if (c == '<') {
            collected.clear();
            isBracketed = true;
        } else if (isBracketed && (c == '>' || (c == ' ' && !collected.empty()))) {
            break;
        } else if (c != ' ' || !collected.empty()) {
            collected += c;
        }
    }
    return isBracketed ? collected : collected.Mid(0, collected.FindAnyOf(", "));
}

Sjis take_word(Sjis& text, std::size_t limit) {
    text = skip_blanks(text);
    const Sjis word = text.Before(" ");
    text = text.Mid(word.size());
    return word.Left(limit);
}

}  // namespace

class_designation class_designation::of_class_number(std::int32_t classNumber) {
    return {classNumber / 10000, classNumber / 100 % 100, classNumber % 100};
}

class_designation class_designation::parse(const Sjis& text, std::int32_t teacherClass) {
    const bool namesTeachers = teacherClass > 0 && text.StartsWith(kTeachers);
    class_designation found = read_numbers(skip_blanks(namesTeachers ? teacher_alias(text, teacherClass) : text));
    if (found.grade <= 0) {
        found.grade = found.schoolClass = -1;
    }
    if (found.schoolClass == -1) {
        found.number = -1;
    }
    found.teachers = namesTeachers || (found.grade == teacherClass / 100 && found.schoolClass == teacherClass % 100);
    return found;
}

mail_address mail_address::parse(const Sjis& text) {
    constexpr std::size_t kMaxName = 39;
    constexpr std::size_t kMaxPrefecture = 15;
    mail_address parsed;
    bool isBracketed = false;
    parsed.address = address_part(text, isBracketed);
    Sjis display = skip_blanks(text).Before("<");
    const Sjis digits = display.Mid(0, display.Raw().find_first_not_of("0123456789"));
    if (isBracketed && digits.size() == kClassNumberDigits) {
        display = display.Mid(kClassNumberDigits);
        parsed.code = digits;
        parsed.name = take_word(display, kMaxName);
        parsed.prefecture = take_word(display, kMaxPrefecture);
        parsed.school = take_word(display, kMaxName);
    }
    return parsed;
}

std::vector<mail_address> find_recipients(const TaggedRecord& record, const Sjis& address) {
    std::vector<mail_address> found;
    for (const Tag tag : {"TOXI", "TOX2", "TOX3", "TOX4", "TOX5", "TOX6", "TOX7", "TOX8", "TOX9"}) {
        if (!record.HasTag(tag)) {
            break;
        }
        if (mail_address recipient = mail_address::parse(record.Get(tag)); recipient.is(address)) {
            found.push_back(std::move(recipient));
        }
    }
    return found;
}

}  // namespace kuralim::server
