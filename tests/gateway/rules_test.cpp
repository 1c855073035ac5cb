#include "gateway/core/spool/rules.h"

#include "gateway/post_office.h"

namespace kuralim::gateway {
namespace {

using Action = Verdict::Action;

class RulesTest : public testing::Test, public PostOffice {
protected:
    /// Everything is off but this.
    void Allow(const Sjis& key, const Sjis& flags) {
        ASSERT_TRUE(school.System().Change([&](IniText& ini) {
            ini.SetSection("Postman", {{key, flags}, {"NoTitle", "1"}});
            for (const Sjis& list : Sjis("SndListA0 SndListB0 RcvListA0 RcvListB0").Words()) {
                ini.Set("Postman", list, "Friend <FRIEND@x>");
            }
        }));
        Reload();
    }

    const Rules rules{settings};
};

TEST_F(RulesTest, ReadsWhomATextNames) {
    const std::pair<Sjis, int> cases[] = {{"３年２組１５番 遠足", 30215},
                                          {"3年2組", 30200},
                                          {"123456", 12345},
                                          {"1234", 0},
                                          {"先生", 90900},
                                          {"先生2番", 90902},
                                          {"10年", 0},
                                          {"3年21組", 0},
                                          {"2組", 0},
                                          {"3年2組です", 0},
                                          {"遠足", 0}};
    for (const auto& [text, number] : cases) {
        EXPECT_EQ(rules.ParseUserId(text, Rules::ClassCheck::None), number) << text;
    }
    EXPECT_EQ(rules.ParseUserId("30215", Rules::ClassCheck::MustExist), 0);
}

TEST_F(RulesTest, EachSendingFlagLetsItsOwnMailPass) {
    const std::tuple<Sjis, Sjis, TaggedRecord> cases[] = {{"SndSelectA", "1", {{"ENV", "1"}, {"MAIL", "30101 a"}}},
                                                          {"SndSelectA", "01", {{"ENV", "1"}, {"TITL", "a"}}},
                                                          {"SndSelectA", "0001", {{"ENV", "1"}, {"TOXI", "friend@x"}}},
                                                          {"SndSelectA", "00001", {{"ENV", "1"}, {"INET", "2"}}},
                                                          {"SndSelectB", "1", {{"ENV", "2"}}},
                                                          {"SndSelectB", "01", {{"INET", "2"}}},
                                                          {"SndSelectB", "001", {{"TOXI", "F <friend@x>"}}}};
    for (const auto& [key, flags, record] : cases) {
        Allow(key, "0");
        EXPECT_FALSE(rules.IsAutoSend(record)) << key << flags;
        Allow(key, flags);
        EXPECT_TRUE(rules.IsAutoSend(record)) << key << flags;
    }
    EXPECT_TRUE(rules.IsAutoSend({{"FRMB", "90901"}}));
    EXPECT_TRUE(rules.IsAutoSend({{"ENV", "1"}, {"TCHR", ""}}));
}

TEST_F(RulesTest, EachReceivingFlagLetsItsOwnMailPass) {
    const std::pair<Sjis, TaggedRecord> cases[] = {{"1", {}},
                                                   {"01", {{"MAIL", "a"}}},
                                                   {"001", {{"CHEK", "1"}}},
                                                   {"0001", {{"FRMX", "friend@x"}}},
                                                   {"000001", {{"TCHR", "1"}}},
                                                   {"0000001", {{"ATTR", "1"}}},
                                                   {"00000001", {{"INET", "2"}}}};
    for (const auto& [flags, record] : cases) {
        Allow("RcvSelectA", "0");
        EXPECT_EQ(rules.IsAutoReceiveRecord(record).action, Action::Wait) << flags;
        Allow("RcvSelectA", flags);
        EXPECT_EQ(rules.IsAutoReceiveRecord(record), Verdict{Action::Receive}) << flags;
    }
    EXPECT_EQ(rules.IsAutoReceiveRecord({{"TOXI", "90901 <a@x>"}}), (Verdict{Action::Receive, true}));
    EXPECT_EQ(rules.IsAutoReceiveRecord({{"SCLT", settings.schoolTel}}).action, Action::Receive);
    EXPECT_EQ(rules.IsAutoReceiveRecord({{"TITL", "Re: "}}).action, Action::RefuseUntitled);

    Allow("RcvSelectB", "011");
    EXPECT_EQ(rules.IsAutoReceive({.subject = "a"}).action, Action::Receive);
    EXPECT_EQ(rules.IsAutoReceive({.subject = "30101 a"}).action, Action::Wait);
    EXPECT_EQ(rules.IsAutoReceive({.from = {"", "friend@x"}, .subject = "30101 a"}).action, Action::Receive);
    EXPECT_TRUE(rules.IsAutoReceive({.subject = "90902 a"}).toTeacher);
}

}  // namespace
}  // namespace kuralim::gateway
