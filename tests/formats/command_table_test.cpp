#include "formats/command_table.h"

#include <gmock/gmock.h>

#include <map>
#include <sstream>

#include "base/format.h"
#include "formats/server_reply.h"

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

// Each command's head on the wire and its callers as the schools' programs know them. A new command comes on top; none
// of these may change.
constexpr char kShipped[] = R"(001 GET-CLASS anyone
002 school_get anyone
003 VERSION_GET anyone
004 reset others
005 RESETFILE others
006 mail_import others
010 CONNECT anyone
011 LOGOUT anyone
012 CHALLENGE anyone
013 PROOF anyone
20 CLASNAME_GET anyone
021 user_list_xml others
022 class_list_xml others
040 mon_loginusers others
041 mon_disk others
042 mon_users others
043 mon_sendmail others
044 mon_recivemail others
45 mon_techer anyone
046 USERLISTT others
050 KILL others
80 LOGIN anyone
082 SETCLASS member
085 SETPASS member
086 GETPASS member
90 NEWMAIL-CHECK member
95 PATH_GET member
110 MAIL-LIST member
111 mail_list_of member
120 MAIL-SEND member
130 MAIL-RECIVE member
135 MAIL-NRECIVE member
140 MAIL-STATUS member
150 MAIL-DELETE member
160 MAIL-RECIVE2 member
161 mail_receive_of member
165 mail_receive member
170 minna_pref_list member
171 InternetAddress_Osusume member
172 InternetAddress_Keyword member
173 InternetAddress_Area member
174 InternetAddress_Add member
175 InternetAddress_Change member
176 InternetAddress_Delete member
177 InternetAddress_Keylist member
178 Add_comment member
179 InternetAddress_All member
180 SetMinnaAddress member
200 BBS-LIST member
201 bbslist member
202 bbslist member
203 BBS-LIST member
205 bbslist member
206 bbslist member
207 bbslist member
208 BBS-DELLIST member
210 BBS-TOPIC member
215 BBS-DELTOPIC member
220 BBS-SEND member
230 bbsreceive member
235 BBS-NRECIVE member
240 BBS-RECIVE2 member
245 bbsreceive member
250 BBS-DELETE member
260 BBS-SHIORI member
271 bbs_update member
280 BBS_EGG member
300 DATABASE-LIST member
305 DBCLOSE member
310 DATABSE-OPEN member
320 CATEGORY_GET member
330 CATEGORY_PUT member
340 KEYWORD_GET member
350 KEYWORD_PUT member
360 ADD_RECORD member
361 ADD_RECORD2 member
365 dbput2 member
366 dbput2 member
370 DB_DEL_REC member
380 DB-DELETE member
385 DB-RECOVER member
390 DB-DELETE-CHECK member
400 DB_NAME_KEYWAOR member
405 DB_EDITMODE member
406 DB_EXCHANGEMODE member
410 DB_ATTRIB member
420 ADD_DB member
430 GAKUNEN_GET member
435 KAMOKU_GET member
460 Shiori member
465 Shiori member
500 DB_TOTAL_GET member
510 DB_MAJOR_SEND member
520 DB_MINOR_SEND member
530 DB_MINOR_GET member
540 db_time_get member
541 DB_TIME_GET2 member
550 db_major_select member
555 db_major_select member
560 db_minor_select member
565 db_minor_select member
570 DATABASE_GET member
580 DB_BANGO_GET member
590 DB_ATTRIB member
600 db_receive member
605 db_receive0 member
610 DB_RECEIVE member
615 db_receive member
620 DB_RENAME member
625 DB_FLUSH member
630 db_check member
650 db_mapload member
651 mappngsave member
652 mapupdate member
660 mapwrite member
670 maptagload member
671 maptagsave member
680 note_create member
681 note_update member
682 note_delete member
800 file_list member
810 file_get member
820 file_put member
830 note_list member
831 note_put member
840 file_delete member
850 JIBUN_LIST member
851 JIBUN_ADD member
852 JIBUN_REPLACE member
853 JIBUN_DELETE member
900 sysini_get member
)";

std::string CallerName(Caller caller) {
    switch (caller) {
    case Caller::Anyone: return "anyone";
    case Caller::Member: return "member";
    case Caller::ServerPcOrCheckedTeacher: return "others";
    }
    return "?";
}

TEST(CommandTable, EveryCommandKeepsItsNumberWordAndCallers) {
    std::map<int, std::string> now;
    for (const CommandInfo& command : AllCommands()) {
        now[static_cast<int>(command.code)] = CommandLine(command.code).Text().Raw() + " " + CallerName(command.caller);
    }
    std::istringstream shipped(kShipped);
    int kept = 0;
    for (std::string line; std::getline(shipped, line); ++kept) {
        EXPECT_EQ(now[std::stoi(line)], line);
    }
    EXPECT_EQ(kept, 131);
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
