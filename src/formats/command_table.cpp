#include "formats/command_table.h"

#include <algorithm>
#include <cassert>

#include "base/format.h"

namespace kuralim {
namespace {

// Where no program of ours sends a command, its word is the name of its handler.
constexpr CommandInfo kCommands[] = {
    {CommandCode::GetClass, "GET-CLASS"},
    {CommandCode::SchoolGet, "school_get"},
    {CommandCode::VersionGet, "VERSION_GET"},
    {CommandCode::Reset, "reset"},
    {CommandCode::ResetFile, "RESETFILE"},
    {CommandCode::MailImport, "mail_import"},
    {CommandCode::Connect, "CONNECT"},
    {CommandCode::Logout, "LOGOUT"},
    {CommandCode::Challenge, "CHALLENGE"},
    {CommandCode::Proof, "PROOF"},
    {CommandCode::ClasnameGet, "CLASNAME_GET", NumberForm::Unpadded},
    {CommandCode::UserListXml, "user_list_xml"},
    {CommandCode::ClassListXml, "class_list_xml"},
    {CommandCode::MonLoginusers, "mon_loginusers"},
    {CommandCode::MonDisk, "mon_disk"},
    {CommandCode::MonUsers, "mon_users"},
    {CommandCode::MonSendmail, "mon_sendmail"},
    {CommandCode::MonRecivemail, "mon_recivemail"},
    {CommandCode::MonTecher, "mon_techer", NumberForm::Unpadded},
    {CommandCode::UserList, "USERLISTT"},
    {CommandCode::KillUser, "KILL"},
    {CommandCode::Login, "LOGIN", NumberForm::Unpadded},
    {CommandCode::SetClass, "SETCLASS"},
    {CommandCode::SetPass, "SETPASS"},
    {CommandCode::GetPass, "GETPASS"},
    {CommandCode::NewmailCheck, "NEWMAIL-CHECK", NumberForm::Unpadded},
    {CommandCode::PathGet, "PATH_GET", NumberForm::Unpadded},
    {CommandCode::MailList, "MAIL-LIST"},
    {CommandCode::MailListOf, "mail_list_of"},
    {CommandCode::MailSend, "MAIL-SEND"},
    {CommandCode::MailReceive, "MAIL-RECIVE"},
    {CommandCode::MailReceiveNew, "MAIL-NRECIVE"},
    {CommandCode::MailStatus, "MAIL-STATUS"},
    {CommandCode::MailDelete, "MAIL-DELETE"},
    {CommandCode::MailReceiveCopy, "MAIL-RECIVE2"},
    {CommandCode::MailReceiveOf, "mail_receive_of"},
    {CommandCode::MailReceiveCopyPath, "mail_receive"},
    {CommandCode::MinnaPrefList, "minna_pref_list"},
    {CommandCode::MinnaOsusume, "InternetAddress_Osusume"},
    {CommandCode::MinnaKeyword, "InternetAddress_Keyword"},
    {CommandCode::MinnaArea, "InternetAddress_Area"},
    {CommandCode::MinnaAdd, "InternetAddress_Add"},
    {CommandCode::MinnaChange, "InternetAddress_Change"},
    {CommandCode::MinnaDelete, "InternetAddress_Delete"},
    {CommandCode::MinnaKeylist, "InternetAddress_Keylist"},
    {CommandCode::MinnaAddComment, "Add_comment"},
    {CommandCode::MinnaAll, "InternetAddress_All"},
    {CommandCode::SetMinnaAddress, "SetMinnaAddress"},
    {CommandCode::BbsList, "BBS-LIST"},
    {CommandCode::BbsListLines, "bbslist"},
    {CommandCode::BbsListRecords, "bbslist"},
    {CommandCode::BbsListWithStickers, "BBS-LIST"},
    {CommandCode::BbsDelList, "bbslist"},
    {CommandCode::BbsDelListLines, "bbslist"},
    {CommandCode::BbsDelListRecords, "bbslist"},
    {CommandCode::BbsDelListWithStickers, "BBS-DELLIST"},
    {CommandCode::BbsTopic, "BBS-TOPIC"},
    {CommandCode::BbsDelTopic, "BBS-DELTOPIC"},
    {CommandCode::BbsSend, "BBS-SEND"},
    {CommandCode::BbsReceive, "bbsreceive"},
    {CommandCode::BbsReceiveNew, "BBS-NRECIVE"},
    {CommandCode::BbsReceiveCopy, "BBS-RECIVE2"},
    {CommandCode::BbsReceiveCopyPath, "bbsreceive"},
    {CommandCode::BbsDelete, "BBS-DELETE"},
    {CommandCode::BbsShiori, "BBS-SHIORI"},
    {CommandCode::BbsUpdate, "bbs_update"},
    {CommandCode::BbsEgg, "BBS_EGG"},
    {CommandCode::DatabaseList, "DATABASE-LIST"},
    {CommandCode::DbClose, "DBCLOSE"},
    {CommandCode::DatabaseOpen, "DATABSE-OPEN"},
    {CommandCode::CategoryGet, "CATEGORY_GET"},
    {CommandCode::CategoryPut, "CATEGORY_PUT"},
    {CommandCode::KeywordGet, "KEYWORD_GET"},
    {CommandCode::KeywordPut, "KEYWORD_PUT"},
    {CommandCode::AddRecord, "ADD_RECORD"},
    {CommandCode::AddRecord2, "ADD_RECORD2"},
    {CommandCode::ReplaceRecord, "dbput2"},
    {CommandCode::ReplaceRecordTags, "dbput2"},
    {CommandCode::DbDelRec, "DB_DEL_REC"},
    {CommandCode::DbDelete, "DB-DELETE"},
    {CommandCode::DbRecover, "DB-RECOVER"},
    {CommandCode::DbDeleteCheck, "DB-DELETE-CHECK"},
    {CommandCode::DbNameKeyword, "DB_NAME_KEYWAOR"},
    {CommandCode::DbEditMode, "DB_EDITMODE"},
    {CommandCode::DbExchangeMode, "DB_EXCHANGEMODE"},
    {CommandCode::DbAttrib, "DB_ATTRIB"},
    {CommandCode::AddDb, "ADD_DB"},
    {CommandCode::GakunenGet, "GAKUNEN_GET"},
    {CommandCode::KamokuGet, "KAMOKU_GET"},
    {CommandCode::DbShiori, "Shiori"},
    {CommandCode::DbShioriList, "Shiori"},
    {CommandCode::DbTotalGet, "DB_TOTAL_GET"},
    {CommandCode::DbMajorSend, "DB_MAJOR_SEND"},
    {CommandCode::DbMinorSend, "DB_MINOR_SEND"},
    {CommandCode::DbMinorGet, "DB_MINOR_GET"},
    {CommandCode::DbTimeGet, "db_time_get"},
    {CommandCode::DbTimeGet2, "DB_TIME_GET2"},
    {CommandCode::DbMajorSelect, "db_major_select"},
    {CommandCode::DbMajorSelectMore, "db_major_select"},
    {CommandCode::DbMinorSelect, "db_minor_select"},
    {CommandCode::DbMinorSelectMore, "db_minor_select"},
    {CommandCode::DatabaseGet, "DATABASE_GET"},
    {CommandCode::DbBangoGet, "DB_BANGO_GET"},
    {CommandCode::DbOneGet, "DB_ATTRIB"},
    {CommandCode::DbReceive, "db_receive"},
    {CommandCode::DbReceivePath, "db_receive0"},
    {CommandCode::DbReceiveQuiet, "DB_RECEIVE"},
    {CommandCode::DbReceiveQuietPath, "db_receive"},
    {CommandCode::DbRename, "DB_RENAME"},
    {CommandCode::DbFlush, "DB_FLUSH"},
    {CommandCode::DbCheck, "db_check"},
    {CommandCode::DbMapLoad, "db_mapload"},
    {CommandCode::DbMapSave, "mappngsave"},
    {CommandCode::DbMapUpdate, "mapupdate"},
    {CommandCode::DbMapWrite, "mapwrite"},
    {CommandCode::DbMapTagLoad, "maptagload"},
    {CommandCode::DbMapTagSave, "maptagsave"},
    {CommandCode::NoteCreate, "note_create"},
    {CommandCode::NoteUpdate, "note_update"},
    {CommandCode::NoteDelete, "note_delete"},
    {CommandCode::FileList, "file_list"},
    {CommandCode::FileGet, "file_get"},
    {CommandCode::FilePut, "file_put"},
    {CommandCode::NoteList, "note_list"},
    {CommandCode::NotePut, "note_put"},
    {CommandCode::FileDelete, "file_delete"},
    {CommandCode::JibunList, "JIBUN_LIST"},
    {CommandCode::JibunAdd, "JIBUN_ADD"},
    {CommandCode::JibunReplace, "JIBUN_REPLACE"},
    {CommandCode::JibunDelete, "JIBUN_DELETE"},
    {CommandCode::SysiniGet, "sysini_get"},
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

bool IsForOthers(int code) {
    using enum CommandCode;
    static constexpr CommandCode kForOthers[] = {Reset,        ResetFile,     MailImport, UserListXml,
                                                 ClassListXml, MonLoginusers, MonDisk,    MonUsers,
                                                 MonSendmail,  MonRecivemail, UserList,   KillUser};
    return std::ranges::find(kForOthers, static_cast<CommandCode>(code)) != std::end(kForOthers);
}

CommandLine::CommandLine(CommandCode code) : m_code(code), m_text(HeadOf(code)) {}

CommandLine::CommandLine(CommandCode code, const Sjis& arguments)
    : m_code(code), m_text(HeadOf(code) + ' ' + arguments) {}

CommandLine::CommandLine(CommandCode code, ListChange change, const Sjis& arguments)
    : m_code(code),
      m_text(Format("%s %s-%s %s", NumberText(InfoOf(code)), Sjis::FromBytes(ChangeStem(code)),
                    Sjis::FromBytes(ChangeName(change)), arguments)) {}

}  // namespace kuralim
