#include "formats/mail_address.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace kuralim {
namespace {

// The gateway files what a header says and the client shows the tags it filed: both read them by this one rule.
TEST(MailAddresses, SplitIntoNameAndAddressAsMailHeadersWriteThem) {
    for (const auto& [field, name, address] : std::vector<std::tuple<Sjis, Sjis, Sjis>>{
             {"\"Grade 3, Class 1\" <class31@example.org>", "Grade 3, Class 1", "class31@example.org"},
             {R"("say \"hi\" \\ you" <a@b>)", R"(say "hi" \ you)", "a@b"},
             {"鈴木さん <suzuki@example.org>", "鈴木さん", "suzuki@example.org"},
             {"\"ソ表\"<a@b>", "ソ表", "a@b"},
             {"it's me<a@b>", "its me", "a@b"},
             {"  Taro Y  < t@x.example >", "Taro Y", "t@x.example"},
             // Of several angle brackets the last counts: a quoted name may hold one.
             {"\"Y. <x>\" <t@x>", "Y. <x>", "t@x"},
             {"t@x.example (Taro)", "Taro", "t@x.example"},
             {" a@b ", "", "a@b"},
             {"", "", ""},
             // Broken ones: a quote left open, a backslash at the end, a lead byte with no second byte.
             {"\"open <a@b>", "open", "a@b"},
             {"\"end\\<a@b>", "end", "a@b"},
             {"\"\x83<a@b>", "\x83", "a@b"},
         }) {
        const NamedMailAddress split = SplitMailAddress(field);
        EXPECT_EQ(split.name, name) << field;
        EXPECT_EQ(split.address, address) << field;
    }
}

}  // namespace
}  // namespace kuralim
