#include "formats/command_table.h"

#include <gmock/gmock.h>

#include <regex>

#include "base/files.h"
#include "base/format.h"
#include "formats/server_reply.h"
#include "kit/places.h"

namespace kuralim {
namespace {

using namespace testing;

TEST(CommandTable, HoldsEachNumberOnceInOrderWithAWordOfItsOwn) {
    const auto commands = AllCommands();
    ASSERT_FALSE(commands.empty());
    for (std::size_t index = 0; index < commands.size(); ++index) {
        const CommandInfo& command = commands[index];
        SCOPED_TRACE(static_cast<int>(command.code));
        if (index > 0) {
            EXPECT_LT(commands[index - 1].code, command.code);
        }
        EXPECT_EQ(&InfoOf(command.code), &command);
        // The gate asks for a login above these numbers whatever the row says.
        EXPECT_TRUE(static_cast<int>(command.code) <= kLastNumberBeforeLogin || command.caller != Caller::Anyone);
        // The server skips one word after the number: a blank in it would eat an argument.
        EXPECT_FALSE(command.word.empty());
        EXPECT_EQ(command.word.find_first_of(" \t\r\n"), std::string_view::npos);
    }
}

// A name added to the list of codes without its row would go out with no word, and trip an assertion only in a
// debug build: read the list as written.
TEST(CommandTable, EveryCodeHasItsRow) {
    const std::string header = ReadText(kit::SourceFolder() / "src/formats/command_table.h").ValueOr({}).Raw();
    const std::size_t begin = header.find("enum class CommandCode");
    const std::size_t end = header.find("};", begin);
    ASSERT_NE(begin, std::string::npos);
    const std::string list = header.substr(begin, end - begin);
    const std::regex entry(R"((\w+) = (\d+),)");
    int names = 0;
    for (auto found = std::sregex_iterator(list.begin(), list.end(), entry); found != std::sregex_iterator(); ++found) {
        const auto code = static_cast<CommandCode>(std::stoi((*found)[2]));
        const auto row = std::ranges::find(AllCommands(), code, &CommandInfo::code);
        EXPECT_NE(row, AllCommands().end()) << (*found)[1] << " has no row";
        ++names;
    }
    EXPECT_EQ(names, std::ssize(AllCommands()));
}

// A debug build stops at once; the programs that ship send it under its own number.
TEST(CommandTable, ACodeWithoutItsRowGoesOutUnderItsOwnNumber) {
    const auto missing = static_cast<CommandCode>(999);
#ifdef KURALIM_CHECKED
    EXPECT_DEATH(CommandLine{missing}, "its row");
#else
    EXPECT_EQ(CommandLine(missing).Text(), "999 ");
#endif
}

TEST(CommandTable, WritesTheLinesByteForByteAsTheClientAlwaysHas) {
    CommandLine bookmark(CommandCode::DbShiori, "C0012003");
    bookmark += " 30102";
    const std::pair<CommandLine, const char*> cases[] = {
        {CommandLine(CommandCode::Logout), "011 LOGOUT"},
        {CommandLine(CommandCode::SetPass, ""), "085 SETPASS "},
        {CommandLine(CommandCode::GetClass, "C302\n"), "001 GET-CLASS C302\n"},
        {CommandLine(CommandCode::NewmailCheck), "90 NEWMAIL-CHECK"},
        {CommandLine(CommandCode::ClasnameGet), "20 CLASNAME_GET"},
        {CommandLine(CommandCode::MonTecher), "45 mon_techer"},
        {CommandLine(CommandCode::Login, "000012 PC01\n"), "80 LOGIN 000012 PC01\n"},
        {CommandLine(CommandCode::PathGet), "95 PATH_GET"},
        {CommandLine(CommandCode::DatabaseOpen, "5"), "310 DATABSE-OPEN 5"},
        {CommandLine(CommandCode::CategoryGet, "0 "), "320 CATEGORY_GET 0 "},
        {CommandLine(CommandCode::CategoryPut, ListChange::Add, "HEAD++++"), "330 CATEGORY-ADD HEAD++++"},
        {CommandLine(CommandCode::KeywordPut, ListChange::Replace, "HEAD++++"), "350 KEYWORD-REP HEAD++++"},
        {CommandLine(CommandCode::KeywordPut, ListChange::Delete, "HEAD++++"), "350 KEYWORD-DEL HEAD++++"},
        {CommandLine(CommandCode::ReplaceRecord, "12 3"), "365 dbput2 12 3"},
        {CommandLine(CommandCode::DbOneGet, "12.3"), "590 DB_ATTRIB 12.3"},
        {CommandLine(CommandCode::BbsReceiveCopy, "全校 B0000001"), "240 BBS-RECIVE2 全校 B0000001"},
        {bookmark, "460 Shiori C0012003 30102"},
    };
    for (const auto& [line, text] : cases) {
        EXPECT_EQ(line.Text(), text);
    }
}

// A client reads only the first bytes of a reply: a refusal that began like a success or a notice would pass for one.
TEST(CommandTable, NoRefusalOfACommandReadsAsItsSuccessOrANotice) {
    for (const CommandInfo& command : AllCommands()) {
        const int number = static_cast<int>(command.code);
        SCOPED_TRACE(number);
        const ServerReply reply(Format("%03d LOGIN_PLEASE\r\n", RefusalCode(number)));
        EXPECT_NE(reply.Code(), kReplyOk);
        EXPECT_FALSE(reply.IsOkInAnyDigits() || reply.IsOkInAnyCase() || reply.IsNotice());
    }
    EXPECT_EQ(RefusalCode(static_cast<int>(CommandCode::UserListXml)), 29);
    EXPECT_EQ(RefusalCode(static_cast<int>(CommandCode::KillUser)), 59);
}

TEST(ServerReply, TestsTheBytesThatBeginTheLineAsClientsAlwaysHave) {
    enum Test { Ok = 1, AnyCase = 2, AnyDigits = 4, Notice = 8 };
    struct Case {
        const char* frame;
        int code;
        int passes;
        const char* word;
    };
    const Case cases[] = {
        {"030 OK\n", kReplyOk, Ok | AnyCase | AnyDigits, "OK"},
        {"030 OK 30102 000012 \"山田 花子\"\r\n", kReplyOk, Ok | AnyCase | AnyDigits, "OK"},
        // Only the first six bytes count.
        {"030 OKAY", kReplyOk, Ok | AnyCase | AnyDigits, "OKAY"},
        {"030 ok MjZhYmM\r\n", kReplyOk, AnyCase, "ok"},
        // The server writes the number of its answer to an added database entry in two digits.
        {"30 OK 12.0 ", kReplyOk, AnyDigits, "OK"},
        {"030  OK", kReplyOk, 0, "OK"},
        {"030\tOK", kReplyOk, 0, "OK"},
        {"040 NEW-MAIL\r\n", kReplyNotice, Notice, "NEW-MAIL"},
        {"40 NEW-MAIL", kReplyNotice, 0, "NEW-MAIL"},
        {"008 NO_PASS\r\n", kReplyRefused, 0, "NO_PASS"},
        {"1007 NO\r\n", 1007, 0, "NO"},
        {"030", kReplyOk, 0, ""},
        {"030OK", kReplyOk, 0, ""},
        {"OK 030", ServerReply::kNoCode, 0, "030"},
        {"", ServerReply::kNoCode, 0, ""},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.frame);
        const ServerReply reply{Sjis::FromUtf8(each.frame)};
        EXPECT_EQ(reply.Code(), each.code);
        EXPECT_EQ(reply.IsOk(), (each.passes & Ok) != 0);
        EXPECT_EQ(reply.IsOkInAnyCase(), (each.passes & AnyCase) != 0);
        EXPECT_EQ(reply.IsOkInAnyDigits(), (each.passes & AnyDigits) != 0);
        EXPECT_EQ(reply.IsNotice(), (each.passes & Notice) != 0);
        EXPECT_EQ(reply.Reason(), each.word);
    }
    EXPECT_EQ(ServerReply().Code(), ServerReply::kNoCode);
    EXPECT_FALSE(ServerReply().IsOk());
    EXPECT_FALSE(ServerReply().IsOkInAnyDigits());
}

TEST(ServerReply, GivesTheTextAfterOkExactly) {
    EXPECT_EQ(ServerReply(Sjis("030 OK MjZhYmM\r\n")).TextAfterOk(), "MjZhYmM");
    EXPECT_EQ(ServerReply(Sjis("030 OK  two blanks")).TextAfterOk(), " two blanks");
    EXPECT_EQ(ServerReply(Sjis("030 OK \"山田 花子\"")).TextAfterOk(), "\"山田 花子\"");
    EXPECT_EQ(ServerReply(Sjis("030 OK\r\n")).TextAfterOk(), "");
}

TEST(ServerReply, ReadsTheSharedShapesAsTheServerWritesThem) {
    const auto reply = [](const Sjis& text) { return ServerReply(Format("%03d %s\r\n", kReplyOk, text)); };
    EXPECT_EQ(reply(OkCountText(1718000000, 12)).Count(), 12);
    const std::optional<ReplyCounts> counts = reply(OkCountsText(1718000000, 12, 30)).Counts();
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->first, 12);
    EXPECT_EQ(counts->second, 30);
    EXPECT_EQ(reply(OkCountsText(1718000000, 12, 30)).Count(), 12);
    EXPECT_EQ(reply(OkStampedCountText(1718000000, "20260512 101500", 3)).StampAndCount(), "20260512 101500 3");
    EXPECT_EQ(reply(OkCountsText(1718000000, 12, 30)).Text(), "030 OK 1718000000 12 30");

    // What lacks the values, or is no OK, has none.
    EXPECT_EQ(ServerReply(Sjis("030 OK 1718000000")).Count(), std::nullopt);
    EXPECT_FALSE(reply(OkCountText(1718000000, 12)).Counts());
    EXPECT_EQ(ServerReply(Sjis("030 OKAY 1718000000 5")).Count(), 5);
    EXPECT_EQ(ServerReply(Sjis("30 OK 1718000000 5")).Count(), std::nullopt);
    EXPECT_EQ(ServerReply(Sjis("30 OK 1718000000 5")).StampAndCount(), "5");
    EXPECT_EQ(ServerReply(Sjis("208 NO 1718000000 5")).StampAndCount(), std::nullopt);
    EXPECT_EQ(ServerReply(Sjis("008 YOUR_NOT_OWNER")).Reason(), "YOUR_NOT_OWNER");
}

TEST(ServerReply, ReadsTheMemberOfALoginAsTheServerWritesIt) {
    const Sjis member = LoginMemberText(30102, 12, 0, "山田 花子", 312345678, "みどり小学校");
    const ServerReply accepted(Format("030 OK %s %05lu\r\n", member, 30100));
    ASSERT_TRUE(accepted.Member());
    EXPECT_EQ(accepted.Member()->classId, "30102");
    EXPECT_EQ(accepted.Member()->userId, "000012");
    EXPECT_FALSE(accepted.Member()->isTeacher);
    EXPECT_EQ(accepted.Member()->userName, "山田 花子");
    EXPECT_EQ(accepted.Member()->tel, "0312345678");
    EXPECT_EQ(accepted.Member()->schoolName, "みどり小学校");
    EXPECT_EQ(accepted.Member()->shownClass, "30100");

    // Two blanks leave the class shown empty; a question for the password ends in its challenge.
    EXPECT_EQ(ServerReply(Format("009 USER_LOGINED %s  %05lu", member, 30100)).Member()->shownClass, "");
    const ServerReply question(Format("089 PASSWORD_PLEASE %s %05lu 3f9a", member, 30100));
    EXPECT_EQ(question.Member()->lastField, "3f9a");
    EXPECT_FALSE(ServerReply(Sjis("030 OK 30102 ../../x 0")).Member());
}

TEST(ServerReply, MeasuresARefusal) {
    EXPECT_EQ(ServerReply(Sjis("352 NAME_DUP")).Offset(CommandCode::KeywordPut), 2);
    EXPECT_TRUE(ServerReply(Sjis("040 DB_DELETE")).IsNotice());
}

}  // namespace
}  // namespace kuralim
