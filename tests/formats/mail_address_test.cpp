#include "formats/mail_address.h"

#include <gtest/gtest.h>

#include <vector>

#include "formats/japanese_text.h"

namespace kuralim {
namespace {

/// The field read one character at a time with no quoted strings, escapes or comments: the rule that the reading
/// follows wherever it gives a sound result on real mail.
NamedMailAddress ByteByByte(const Sjis& field) {
    const bool isAngle = field.Contains("<");
    const bool isParenthesis = !isAngle && field.Contains("(");
    Sjis outer;
    Sjis inner;
    bool isOpened = false;
    bool isLeading = true;
    for (const std::uint16_t code : field.Codes()) {
        isLeading = isLeading && code == ' ';
        if (isLeading || (!isOpened && (code == '"' || code == '\''))) {
            continue;
        }
        if (code == '<' || (isParenthesis && code == '(')) {
            isOpened = true;
            inner = {};
        } else if (!(isAngle && isOpened && (code == ' ' || code == '>')) && !(isParenthesis && code == ')')) {
            (isOpened ? inner : outer).AppendCode(code);
        }
    }
    if (isAngle) {
        return {TrimBlanks(outer), TrimBlanks(inner)};
    }
    if (isParenthesis) {
        return {TrimBlanks(inner), TrimBlanks(outer)};
    }
    return {{}, TrimBlanks(field.TrimmedLeft(" "))};
}

struct Reading {
    Sjis field;
    NamedMailAddress byteByByte;
    /// Where the reading departs from the byte rule, and why.
    NamedMailAddress ours;
};

// The gateway files what a header says and the client shows the tags it filed: both read them by this one rule.
TEST(MailAddresses, SplitIntoNameAndAddressByteByByteSaveWhereThatSpoilsRealMail) {
    std::vector<Reading> readings = {
        {"\"Grade 3, Class 1\" <class31@example.org>", {"Grade 3, Class 1", "class31@example.org"}},
        {"鈴木さん <suzuki@example.org>", {"鈴木さん", "suzuki@example.org"}},
        {"\"ソ表\"<a@b>", {"ソ表", "a@b"}},
        {"it's me<a@b>", {"its me", "a@b"}},
        {"  Taro Y  < t@x.example >", {"Taro Y", "t@x.example"}},
        {"t@x.example (Taro)", {"Taro", "t@x.example"}},
        {" a@b ", {"", "a@b"}},
        {"", {"", ""}},
        // A "<" in a quoted name begins the address; the name is what comes before it.
        {"\"Y. <x>\" <t@x>", {"Y.", "t@x"}},
        // Blanks that a quote or a parenthesis leaves at the start of a name are the name's.
        {"\" Taro \" <a@b>", {" Taro", "a@b"}},
        {"t@x.example ( Taro )", {" Taro", "t@x.example"}},
        // Broken ones: a quote left open, a backslash at the end, a lead byte with no second byte.
        {"\"open <a@b>", {"open", "a@b"}},
        {"\"end\\<a@b>", {"end\\", "a@b"}, {"end", "a@b"}},
        {"\"\x83<a@b>", {"\x83", "a@b"}},
        // The byte rule would show the backslashes of a quoted name's escaped quotes.
        {R"("say \"hi\" \\ you" <a@b>)", {R"(say \hi\ \\ you)", "a@b"}, {R"(say "hi" \ you)", "a@b"}},
        // A comment after the address, which old mailers add to In-Reply-To, would become part of it.
        {"Taro <t@x.example> (Tokyo office)", {"Taro", "t@x.example(Tokyooffice)"}, {"Taro", "t@x.example"}},
        {"<1234@mx.example> (added by relay)", {"", "1234@mx.example(addedbyrelay)"}, {"", "1234@mx.example"}},
        // A To: list folded after a comma gives its next entry with the tab that began the line.
        {"\tc@d", {"", "\tc@d"}, {"", "c@d"}},
        {"\tHanako <h@x>", {"\tHanako", "h@x"}, {"Hanako", "h@x"}},
    };
    for (Reading& reading : readings) {
        if (reading.ours.name.empty() && reading.ours.address.empty()) {
            reading.ours = reading.byteByByte;
        }
        const NamedMailAddress byteByByte = ByteByByte(reading.field);
        EXPECT_EQ(byteByByte.name, reading.byteByByte.name) << reading.field;
        EXPECT_EQ(byteByByte.address, reading.byteByByte.address) << reading.field;
        const NamedMailAddress split = SplitMailAddress(reading.field);
        EXPECT_EQ(split.name, reading.ours.name) << reading.field;
        EXPECT_EQ(split.address, reading.ours.address) << reading.field;
    }
}

}  // namespace
}  // namespace kuralim
