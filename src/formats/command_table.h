#pragma once

#include <span>
#include <string_view>

#include "base/sjis.h"

// The commands of the server's protocol (docs/protocol.md): every number, the name it has in code, the word our
// programs write after it and who may call it. The server registers its handlers by these names and its gate reads the
// callers, and the client and the test kit build their command lines from them, so a command is written down once.

namespace kuralim {

/// How a number is written on a command line.
enum class NumberForm {
    ThreeDigits,  ///< "010"
    /// "90": the client has always written these few so, and the server reads the digits as a number.
    Unpadded,
};

/// Who may call a command. The server's gate reads this and nothing else.
enum class Caller {
    Anyone,  ///< Also before a login: the login itself and what its dialog shows.
    Member,  ///< A logged-in member.
    /// The commands for others, which reload the school, tell who is on and where, or end another's session: the
    /// server's own PC, logged in or not, or a teacher whose password the server has checked.
    ServerPcOrCheckedTeacher,
};

// Every command once: the name it has in code, its number, the word our programs write after it, who may call it and
// how the number is written. Both the codes and the rows are made from this list, in the order of the numbers, so
// neither can lack one of the other. Where no program of ours sends a command, its word is the name of its handler;
// the name is the handler's, or the word the client sends where one handler serves several numbers.
// clang-format off
#define KURALIM_COMMANDS(X) \
    X(GetClass,                 1, "GET-CLASS",               Anyone,                   ThreeDigits) \
    X(SchoolGet,                2, "school_get",              Anyone,                   ThreeDigits) \
    X(VersionGet,               3, "VERSION_GET",             Anyone,                   ThreeDigits) \
    X(Reset,                    4, "reset",                   ServerPcOrCheckedTeacher, ThreeDigits) \
    X(ResetFile,                5, "RESETFILE",               ServerPcOrCheckedTeacher, ThreeDigits) \
    X(MailImport,               6, "mail_import",             ServerPcOrCheckedTeacher, ThreeDigits) \
    X(Connect,                 10, "CONNECT",                 Anyone,                   ThreeDigits) \
    X(Logout,                  11, "LOGOUT",                  Anyone,                   ThreeDigits) \
    X(Challenge,               12, "CHALLENGE",               Anyone,                   ThreeDigits) \
    X(Proof,                   13, "PROOF",                   Anyone,                   ThreeDigits) \
    X(ClasnameGet,             20, "CLASNAME_GET",            Anyone,                   Unpadded)    \
    X(UserListXml,             21, "user_list_xml",           ServerPcOrCheckedTeacher, ThreeDigits) \
    X(ClassListXml,            22, "class_list_xml",          ServerPcOrCheckedTeacher, ThreeDigits) \
    X(MonLoginusers,           40, "mon_loginusers",          ServerPcOrCheckedTeacher, ThreeDigits) \
    X(MonDisk,                 41, "mon_disk",                ServerPcOrCheckedTeacher, ThreeDigits) \
    X(MonUsers,                42, "mon_users",               ServerPcOrCheckedTeacher, ThreeDigits) \
    X(MonSendmail,             43, "mon_sendmail",            ServerPcOrCheckedTeacher, ThreeDigits) \
    X(MonRecivemail,           44, "mon_recivemail",          ServerPcOrCheckedTeacher, ThreeDigits) \
    X(MonTecher,               45, "mon_techer",              Anyone,                   Unpadded)    \
    X(UserList,                46, "USERLISTT",               ServerPcOrCheckedTeacher, ThreeDigits) \
    X(KillUser,                50, "KILL",                    ServerPcOrCheckedTeacher, ThreeDigits) \
    X(Login,                   80, "LOGIN",                   Anyone,                   Unpadded)    \
    X(SetClass,                82, "SETCLASS",                Member,                   ThreeDigits) \
    X(SetPass,                 85, "SETPASS",                 Member,                   ThreeDigits) \
    X(GetPass,                 86, "GETPASS",                 Member,                   ThreeDigits) \
    X(NewmailCheck,            90, "NEWMAIL-CHECK",           Member,                   Unpadded)    \
    X(PathGet,                 95, "PATH_GET",                Member,                   Unpadded)    \
    X(MailList,               110, "MAIL-LIST",               Member,                   ThreeDigits) \
    X(MailListOf,             111, "mail_list_of",            Member,                   ThreeDigits) \
    X(MailSend,               120, "MAIL-SEND",               Member,                   ThreeDigits) \
    X(MailReceive,            130, "MAIL-RECIVE",             Member,                   ThreeDigits) \
    X(MailReceiveNew,         135, "MAIL-NRECIVE",            Member,                   ThreeDigits) \
    X(MailStatus,             140, "MAIL-STATUS",             Member,                   ThreeDigits) \
    X(MailDelete,             150, "MAIL-DELETE",             Member,                   ThreeDigits) \
    X(MailReceiveCopy,        160, "MAIL-RECIVE2",            Member,                   ThreeDigits) \
    X(MailReceiveOf,          161, "mail_receive_of",         Member,                   ThreeDigits) \
    X(MailReceiveCopyPath,    165, "mail_receive",            Member,                   ThreeDigits) \
    X(MinnaPrefList,          170, "minna_pref_list",         Member,                   ThreeDigits) \
    X(MinnaOsusume,           171, "InternetAddress_Osusume", Member,                   ThreeDigits) \
    X(MinnaKeyword,           172, "InternetAddress_Keyword", Member,                   ThreeDigits) \
    X(MinnaArea,              173, "InternetAddress_Area",    Member,                   ThreeDigits) \
    X(MinnaAdd,               174, "InternetAddress_Add",     Member,                   ThreeDigits) \
    X(MinnaChange,            175, "InternetAddress_Change",  Member,                   ThreeDigits) \
    X(MinnaDelete,            176, "InternetAddress_Delete",  Member,                   ThreeDigits) \
    X(MinnaKeylist,           177, "InternetAddress_Keylist", Member,                   ThreeDigits) \
    X(MinnaAddComment,        178, "Add_comment",             Member,                   ThreeDigits) \
    X(MinnaAll,               179, "InternetAddress_All",     Member,                   ThreeDigits) \
    X(SetMinnaAddress,        180, "SetMinnaAddress",         Member,                   ThreeDigits) \
    X(BbsList,                200, "BBS-LIST",                Member,                   ThreeDigits) \
    X(BbsListLines,           201, "bbslist",                 Member,                   ThreeDigits) \
    X(BbsListRecords,         202, "bbslist",                 Member,                   ThreeDigits) \
    X(BbsListWithStickers,    203, "BBS-LIST",                Member,                   ThreeDigits) \
    X(BbsDelList,             205, "bbslist",                 Member,                   ThreeDigits) \
    X(BbsDelListLines,        206, "bbslist",                 Member,                   ThreeDigits) \
    X(BbsDelListRecords,      207, "bbslist",                 Member,                   ThreeDigits) \
    X(BbsDelListWithStickers, 208, "BBS-DELLIST",             Member,                   ThreeDigits) \
    X(BbsTopic,               210, "BBS-TOPIC",               Member,                   ThreeDigits) \
    X(BbsDelTopic,            215, "BBS-DELTOPIC",            Member,                   ThreeDigits) \
    X(BbsSend,                220, "BBS-SEND",                Member,                   ThreeDigits) \
    X(BbsReceive,             230, "bbsreceive",              Member,                   ThreeDigits) \
    X(BbsReceiveNew,          235, "BBS-NRECIVE",             Member,                   ThreeDigits) \
    X(BbsReceiveCopy,         240, "BBS-RECIVE2",             Member,                   ThreeDigits) \
    X(BbsReceiveCopyPath,     245, "bbsreceive",              Member,                   ThreeDigits) \
    X(BbsDelete,              250, "BBS-DELETE",              Member,                   ThreeDigits) \
    X(BbsShiori,              260, "BBS-SHIORI",              Member,                   ThreeDigits) \
    X(BbsUpdate,              271, "bbs_update",              Member,                   ThreeDigits) \
    X(BbsEgg,                 280, "BBS_EGG",                 Member,                   ThreeDigits) \
    X(DatabaseList,           300, "DATABASE-LIST",           Member,                   ThreeDigits) \
    X(DbClose,                305, "DBCLOSE",                 Member,                   ThreeDigits) \
    X(DatabaseOpen,           310, "DATABSE-OPEN",            Member,                   ThreeDigits) \
    X(CategoryGet,            320, "CATEGORY_GET",            Member,                   ThreeDigits) \
    X(CategoryPut,            330, "CATEGORY_PUT",            Member,                   ThreeDigits) \
    X(KeywordGet,             340, "KEYWORD_GET",             Member,                   ThreeDigits) \
    X(KeywordPut,             350, "KEYWORD_PUT",             Member,                   ThreeDigits) \
    X(AddRecord,              360, "ADD_RECORD",              Member,                   ThreeDigits) \
    X(AddRecord2,             361, "ADD_RECORD2",             Member,                   ThreeDigits) \
    X(ReplaceRecord,          365, "dbput2",                  Member,                   ThreeDigits) \
    X(ReplaceRecordTags,      366, "dbput2",                  Member,                   ThreeDigits) \
    X(DbDelRec,               370, "DB_DEL_REC",              Member,                   ThreeDigits) \
    X(DbDelete,               380, "DB-DELETE",               Member,                   ThreeDigits) \
    X(DbRecover,              385, "DB-RECOVER",              Member,                   ThreeDigits) \
    X(DbDeleteCheck,          390, "DB-DELETE-CHECK",         Member,                   ThreeDigits) \
    X(DbNameKeyword,          400, "DB_NAME_KEYWAOR",         Member,                   ThreeDigits) \
    X(DbEditMode,             405, "DB_EDITMODE",             Member,                   ThreeDigits) \
    X(DbExchangeMode,         406, "DB_EXCHANGEMODE",         Member,                   ThreeDigits) \
    X(DbAttrib,               410, "DB_ATTRIB",               Member,                   ThreeDigits) \
    X(AddDb,                  420, "ADD_DB",                  Member,                   ThreeDigits) \
    X(GakunenGet,             430, "GAKUNEN_GET",             Member,                   ThreeDigits) \
    X(KamokuGet,              435, "KAMOKU_GET",              Member,                   ThreeDigits) \
    X(DbShiori,               460, "Shiori",                  Member,                   ThreeDigits) \
    X(DbShioriList,           465, "Shiori",                  Member,                   ThreeDigits) \
    X(DbTotalGet,             500, "DB_TOTAL_GET",            Member,                   ThreeDigits) \
    X(DbMajorSend,            510, "DB_MAJOR_SEND",           Member,                   ThreeDigits) \
    X(DbMinorSend,            520, "DB_MINOR_SEND",           Member,                   ThreeDigits) \
    X(DbMinorGet,             530, "DB_MINOR_GET",            Member,                   ThreeDigits) \
    X(DbTimeGet,              540, "db_time_get",             Member,                   ThreeDigits) \
    X(DbTimeGet2,             541, "DB_TIME_GET2",            Member,                   ThreeDigits) \
    X(DbMajorSelect,          550, "db_major_select",         Member,                   ThreeDigits) \
    X(DbMajorSelectMore,      555, "db_major_select",         Member,                   ThreeDigits) \
    X(DbMinorSelect,          560, "db_minor_select",         Member,                   ThreeDigits) \
    X(DbMinorSelectMore,      565, "db_minor_select",         Member,                   ThreeDigits) \
    X(DatabaseGet,            570, "DATABASE_GET",            Member,                   ThreeDigits) \
    X(DbBangoGet,             580, "DB_BANGO_GET",            Member,                   ThreeDigits) \
    X(DbOneGet,               590, "DB_ATTRIB",               Member,                   ThreeDigits) \
    X(DbReceive,              600, "db_receive",              Member,                   ThreeDigits) \
    X(DbReceivePath,          605, "db_receive0",             Member,                   ThreeDigits) \
    X(DbReceiveQuiet,         610, "DB_RECEIVE",              Member,                   ThreeDigits) \
    X(DbReceiveQuietPath,     615, "db_receive",              Member,                   ThreeDigits) \
    X(DbRename,               620, "DB_RENAME",               Member,                   ThreeDigits) \
    X(DbFlush,                625, "DB_FLUSH",                Member,                   ThreeDigits) \
    X(DbCheck,                630, "db_check",                Member,                   ThreeDigits) \
    X(DbMapLoad,              650, "db_mapload",              Member,                   ThreeDigits) \
    X(DbMapSave,              651, "mappngsave",              Member,                   ThreeDigits) \
    X(DbMapUpdate,            652, "mapupdate",               Member,                   ThreeDigits) \
    X(DbMapWrite,             660, "mapwrite",                Member,                   ThreeDigits) \
    X(DbMapTagLoad,           670, "maptagload",              Member,                   ThreeDigits) \
    X(DbMapTagSave,           671, "maptagsave",              Member,                   ThreeDigits) \
    X(NoteCreate,             680, "note_create",             Member,                   ThreeDigits) \
    X(NoteUpdate,             681, "note_update",             Member,                   ThreeDigits) \
    X(NoteDelete,             682, "note_delete",             Member,                   ThreeDigits) \
    X(FileList,               800, "file_list",               Member,                   ThreeDigits) \
    X(FileGet,                810, "file_get",                Member,                   ThreeDigits) \
    X(FilePut,                820, "file_put",                Member,                   ThreeDigits) \
    X(NoteList,               830, "note_list",               Member,                   ThreeDigits) \
    X(NotePut,                831, "note_put",                Member,                   ThreeDigits) \
    X(FileDelete,             840, "file_delete",             Member,                   ThreeDigits) \
    X(JibunList,              850, "JIBUN_LIST",              Member,                   ThreeDigits) \
    X(JibunAdd,               851, "JIBUN_ADD",               Member,                   ThreeDigits) \
    X(JibunReplace,           852, "JIBUN_REPLACE",           Member,                   ThreeDigits) \
    X(JibunDelete,            853, "JIBUN_DELETE",            Member,                   ThreeDigits) \
    X(SysiniGet,              900, "sysini_get",              Member,                   ThreeDigits)
// clang-format on

enum class CommandCode : int {
#define KURALIM_COMMAND_CODE(name, number, word, caller, form) name = number,
    KURALIM_COMMANDS(KURALIM_COMMAND_CODE)
#undef KURALIM_COMMAND_CODE
};

/// Every number above it needs a login, also one that has no row.
inline constexpr int kLastNumberBeforeLogin = 80;

struct CommandInfo {
    CommandCode code;
    /// The server skips the word; other senders use other words, and ours keep theirs.
    std::string_view word;
    Caller caller = Caller::Member;
    NumberForm form = NumberForm::ThreeDigits;
};

/// Every command, in the order of the numbers.
std::span<const CommandInfo> AllCommands();
/// The entry of a command. A code without one stops a debug build; elsewhere it gets an empty entry.
const CommandInfo& InfoOf(CommandCode code);
/// The entry of a number that came from the wire; null when the table has none.
const CommandInfo* FindCommand(int number);

/// The changes of a database's kinds and keywords name themselves in the word: "330 CATEGORY-ADD".
enum class ListChange { Add, Replace, Delete };

/// A command as our programs send it: the number, its word and the arguments after a blank, "310 DATABSE-OPEN 5".
/// The arguments are kept exactly, also a blank or a line end at their end, and even empty ones get their blank.
class CommandLine {
public:
    /// "011 LOGOUT"
    explicit CommandLine(CommandCode code);
    CommandLine(CommandCode code, const Sjis& arguments);
    /// Only for CategoryPut and KeywordPut.
    CommandLine(CommandCode code, ListChange change, const Sjis& arguments);

    CommandCode Code() const { return m_code; }
    const Sjis& Text() const { return m_text; }

    /// More arguments, put straight after the others.
    CommandLine& operator+=(const Sjis& more) {
        m_text += more;
        return *this;
    }

private:
    CommandCode m_code;
    Sjis m_text;
};

}  // namespace kuralim
