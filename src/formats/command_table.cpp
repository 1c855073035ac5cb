#include "formats/command_table.h"

#include <algorithm>
#include <cassert>

#include "base/format.h"

namespace kuralim {
namespace {

// Where no program of ours sends a command, its word is the name of its handler.
constexpr CommandInfo kCommands[] = {
    {CommandCode::GetClass, "GET-CLASS", Caller::Anyone},
    {CommandCode::SchoolGet, "school_get", Caller::Anyone},
    {CommandCode::VersionGet, "VERSION_GET", Caller::Anyone},
    {CommandCode::Reset, "reset", Caller::ServerPcOrCheckedTeacher},
    {CommandCode::ResetFile, "RESETFILE", Caller::ServerPcOrCheckedTeacher},
    {CommandCode::MailImport, "mail_import", Caller::ServerPcOrCheckedTeacher},
    {CommandCode::Connect, "CONNECT", Caller::Anyone},
    {CommandCode::Logout, "LOGOUT", Caller::Anyone},
    {CommandCode::Challenge, "CHALLENGE", Caller::Anyone},
    {CommandCode::Proof, "PROOF", Caller::Anyone},
    {CommandCode::ClasnameGet, "CLASNAME_GET", Caller::Anyone, NumberForm::Unpadded},
    {CommandCode::UserListXml, "user_list_xml", Caller::ServerPcOrCheckedTeacher},
    {CommandCode::ClassListXml, "class_list_xml", Caller::ServerPcOrCheckedTeacher},
    {CommandCode::MonLoginusers, "mon_loginusers", Caller::ServerPcOrCheckedTeacher},
    {CommandCode::MonDisk, "mon_disk", Caller::ServerPcOrCheckedTeacher},
    {CommandCode::MonUsers, "mon_users", Caller::ServerPcOrCheckedTeacher},
    {CommandCode::MonSendmail, "mon_sendmail", Caller::ServerPcOrCheckedTeacher},
    {CommandCode::MonRecivemail, "mon_recivemail", Caller::ServerPcOrCheckedTeacher},
    {CommandCode::MonTecher, "mon_techer", Caller::Anyone, NumberForm::Unpadded},
    {CommandCode::UserList, "USERLISTT", Caller::ServerPcOrCheckedTeacher},
    {CommandCode::KillUser, "KILL", Caller::ServerPcOrCheckedTeacher},
    {CommandCode::Login, "LOGIN", Caller::Anyone, NumberForm::Unpadded},
    {CommandCode::SetClass, "SETCLASS", Caller::Member},
    {CommandCode::SetPass, "SETPASS", Caller::Member},
    {CommandCode::GetPass, "GETPASS", Caller::Member},
    {CommandCode::NewmailCheck, "NEWMAIL-CHECK", Caller::Member, NumberForm::Unpadded},
    {CommandCode::PathGet, "PATH_GET", Caller::Member, NumberForm::Unpadded},
    {CommandCode::MailList, "MAIL-LIST", Caller::Member},
    {CommandCode::MailListOf, "mail_list_of", Caller::Member},
    {CommandCode::MailSend, "MAIL-SEND", Caller::Member},
    {CommandCode::MailReceive, "MAIL-RECIVE", Caller::Member},
    {CommandCode::MailReceiveNew, "MAIL-NRECIVE", Caller::Member},
    {CommandCode::MailStatus, "MAIL-STATUS", Caller::Member},
    {CommandCode::MailDelete, "MAIL-DELETE", Caller::Member},
    {CommandCode::MailReceiveCopy, "MAIL-RECIVE2", Caller::Member},
    {CommandCode::MailReceiveOf, "mail_receive_of", Caller::Member},
    {CommandCode::MailReceiveCopyPath, "mail_receive", Caller::Member},
    {CommandCode::MinnaPrefList, "minna_pref_list", Caller::Member},
    {CommandCode::MinnaOsusume, "InternetAddress_Osusume", Caller::Member},
    {CommandCode::MinnaKeyword, "InternetAddress_Keyword", Caller::Member},
    {CommandCode::MinnaArea, "InternetAddress_Area", Caller::Member},
    {CommandCode::MinnaAdd, "InternetAddress_Add", Caller::Member},
    {CommandCode::MinnaChange, "InternetAddress_Change", Caller::Member},
    {CommandCode::MinnaDelete, "InternetAddress_Delete", Caller::Member},
    {CommandCode::MinnaKeylist, "InternetAddress_Keylist", Caller::Member},
    {CommandCode::MinnaAddComment, "Add_comment", Caller::Member},
    {CommandCode::MinnaAll, "InternetAddress_All", Caller::Member},
    {CommandCode::SetMinnaAddress, "SetMinnaAddress", Caller::Member},
    {CommandCode::BbsList, "BBS-LIST", Caller::Member},
    {CommandCode::BbsListLines, "bbslist", Caller::Member},
    {CommandCode::BbsListRecords, "bbslist", Caller::Member},
    {CommandCode::BbsListWithStickers, "BBS-LIST", Caller::Member},
    {CommandCode::BbsDelList, "bbslist", Caller::Member},
    {CommandCode::BbsDelListLines, "bbslist", Caller::Member},
    {CommandCode::BbsDelListRecords, "bbslist", Caller::Member},
    {CommandCode::BbsDelListWithStickers, "BBS-DELLIST", Caller::Member},
    {CommandCode::BbsTopic, "BBS-TOPIC", Caller::Member},
    {CommandCode::BbsDelTopic, "BBS-DELTOPIC", Caller::Member},
    {CommandCode::BbsSend, "BBS-SEND", Caller::Member},
    {CommandCode::BbsReceive, "bbsreceive", Caller::Member},
    {CommandCode::BbsReceiveNew, "BBS-NRECIVE", Caller::Member},
    {CommandCode::BbsReceiveCopy, "BBS-RECIVE2", Caller::Member},
    {CommandCode::BbsReceiveCopyPath, "bbsreceive", Caller::Member},
    {CommandCode::BbsDelete, "BBS-DELETE", Caller::Member},
    {CommandCode::BbsShiori, "BBS-SHIORI", Caller::Member},
    {CommandCode::BbsUpdate, "bbs_update", Caller::Member},
    {CommandCode::BbsEgg, "BBS_EGG", Caller::Member},
    {CommandCode::DatabaseList, "DATABASE-LIST", Caller::Member},
    {CommandCode::DbClose, "DBCLOSE", Caller::Member},
    {CommandCode::DatabaseOpen, "DATABSE-OPEN", Caller::Member},
    {CommandCode::CategoryGet, "CATEGORY_GET", Caller::Member},
    {CommandCode::CategoryPut, "CATEGORY_PUT", Caller::Member},
    {CommandCode::KeywordGet, "KEYWORD_GET", Caller::Member},
    {CommandCode::KeywordPut, "KEYWORD_PUT", Caller::Member},
    {CommandCode::AddRecord, "ADD_RECORD", Caller::Member},
    {CommandCode::AddRecord2, "ADD_RECORD2", Caller::Member},
    {CommandCode::ReplaceRecord, "dbput2", Caller::Member},
    {CommandCode::ReplaceRecordTags, "dbput2", Caller::Member},
    {CommandCode::DbDelRec, "DB_DEL_REC", Caller::Member},
    {CommandCode::DbDelete, "DB-DELETE", Caller::Member},
    {CommandCode::DbRecover, "DB-RECOVER", Caller::Member},
    {CommandCode::DbDeleteCheck, "DB-DELETE-CHECK", Caller::Member},
    {CommandCode::DbNameKeyword, "DB_NAME_KEYWAOR", Caller::Member},
    {CommandCode::DbEditMode, "DB_EDITMODE", Caller::Member},
    {CommandCode::DbExchangeMode, "DB_EXCHANGEMODE", Caller::Member},
    {CommandCode::DbAttrib, "DB_ATTRIB", Caller::Member},
    {CommandCode::AddDb, "ADD_DB", Caller::Member},
    {CommandCode::GakunenGet, "GAKUNEN_GET", Caller::Member},
    {CommandCode::KamokuGet, "KAMOKU_GET", Caller::Member},
    {CommandCode::DbShiori, "Shiori", Caller::Member},
    {CommandCode::DbShioriList, "Shiori", Caller::Member},
    {CommandCode::DbTotalGet, "DB_TOTAL_GET", Caller::Member},
    {CommandCode::DbMajorSend, "DB_MAJOR_SEND", Caller::Member},
    {CommandCode::DbMinorSend, "DB_MINOR_SEND", Caller::Member},
    {CommandCode::DbMinorGet, "DB_MINOR_GET", Caller::Member},
    {CommandCode::DbTimeGet, "db_time_get", Caller::Member},
    {CommandCode::DbTimeGet2, "DB_TIME_GET2", Caller::Member},
    {CommandCode::DbMajorSelect, "db_major_select", Caller::Member},
    {CommandCode::DbMajorSelectMore, "db_major_select", Caller::Member},
    {CommandCode::DbMinorSelect, "db_minor_select", Caller::Member},
    {CommandCode::DbMinorSelectMore, "db_minor_select", Caller::Member},
    {CommandCode::DatabaseGet, "DATABASE_GET", Caller::Member},
    {CommandCode::DbBangoGet, "DB_BANGO_GET", Caller::Member},
    {CommandCode::DbOneGet, "DB_ATTRIB", Caller::Member},
    {CommandCode::DbReceive, "db_receive", Caller::Member},
    {CommandCode::DbReceivePath, "db_receive0", Caller::Member},
    {CommandCode::DbReceiveQuiet, "DB_RECEIVE", Caller::Member},
    {CommandCode::DbReceiveQuietPath, "db_receive", Caller::Member},
    {CommandCode::DbRename, "DB_RENAME", Caller::Member},
    {CommandCode::DbFlush, "DB_FLUSH", Caller::Member},
    {CommandCode::DbCheck, "db_check", Caller::Member},
    {CommandCode::DbMapLoad, "db_mapload", Caller::Member},
    {CommandCode::DbMapSave, "mappngsave", Caller::Member},
    {CommandCode::DbMapUpdate, "mapupdate", Caller::Member},
    {CommandCode::DbMapWrite, "mapwrite", Caller::Member},
    {CommandCode::DbMapTagLoad, "maptagload", Caller::Member},
    {CommandCode::DbMapTagSave, "maptagsave", Caller::Member},
    {CommandCode::NoteCreate, "note_create", Caller::Member},
    {CommandCode::NoteUpdate, "note_update", Caller::Member},
    {CommandCode::NoteDelete, "note_delete", Caller::Member},
    {CommandCode::FileList, "file_list", Caller::Member},
    {CommandCode::FileGet, "file_get", Caller::Member},
    {CommandCode::FilePut, "file_put", Caller::Member},
    {CommandCode::NoteList, "note_list", Caller::Member},
    {CommandCode::NotePut, "note_put", Caller::Member},
    {CommandCode::FileDelete, "file_delete", Caller::Member},
    {CommandCode::JibunList, "JIBUN_LIST", Caller::Member},
    {CommandCode::JibunAdd, "JIBUN_ADD", Caller::Member},
    {CommandCode::JibunReplace, "JIBUN_REPLACE", Caller::Member},
    {CommandCode::JibunDelete, "JIBUN_DELETE", Caller::Member},
    {CommandCode::SysiniGet, "sysini_get", Caller::Member},
};

/// What a change of a kind or keyword list puts before the name of the change.
std::string_view ChangeStem(CommandCode code) {
    return code == CommandCode::CategoryPut ? "CATEGORY" : "KEYWORD";
}

std::string_view ChangeName(ListChange change) {
    switch (change) {
    case ListChange::Add: return "ADD";
    case ListChange::Replace: return "REP";
    case ListChange::Delete: return "DEL";
    }
    return {};
}

Sjis NumberText(const CommandInfo& info) {
    const int number = static_cast<int>(info.code);
    return info.form == NumberForm::Unpadded ? Sjis::Number(number) : Format("%03d", number);
}

Sjis HeadOf(CommandCode code) {
    const CommandInfo& info = InfoOf(code);
    // Without its row a command still goes out under its own number, never as another one.
    return NumberText(info.code == code ? info : CommandInfo{code, {}}) + ' ' + Sjis::FromBytes(info.word);
}

}  // namespace

std::span<const CommandInfo> AllCommands() {
    return kCommands;
}

const CommandInfo& InfoOf(CommandCode code) {
    const auto* found = std::ranges::lower_bound(kCommands, code, {}, &CommandInfo::code);
    static constexpr CommandInfo kUnknown{};
    const bool known = found != std::end(kCommands) && found->code == code;
#ifdef KURALIM_CHECKED
    assert(known && "every command has its row in the table");
#endif
    return known ? *found : kUnknown;
}

const CommandInfo* FindCommand(int number) {
    const auto* found = std::ranges::lower_bound(kCommands, number, {},
                                                 [](const CommandInfo& info) { return static_cast<int>(info.code); });
    return found != std::end(kCommands) && static_cast<int>(found->code) == number ? found : nullptr;
}

CommandLine::CommandLine(CommandCode code) : m_code(code), m_text(HeadOf(code)) {}

CommandLine::CommandLine(CommandCode code, const Sjis& arguments)
    : m_code(code), m_text(HeadOf(code) + ' ' + arguments) {}

CommandLine::CommandLine(CommandCode code, ListChange change, const Sjis& arguments)
    : m_code(code),
      m_text(Format("%s %s-%s %s", NumberText(InfoOf(code)), Sjis::FromBytes(ChangeStem(code)),
                    Sjis::FromBytes(ChangeName(change)), arguments)) {}

}  // namespace kuralim
