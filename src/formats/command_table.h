#pragma once

#include <span>
#include <string_view>

#include "base/sjis.h"

// The commands of the server's protocol (docs/protocol.md): every number, the name it has in code and the word our
// programs write after it. The server registers its handlers by these names and the client and the test kit build
// their command lines from them, so a number is written down once.

namespace kuralim {

/// Named after the server's handlers, or after the word the client sends where one handler serves several numbers.
enum class CommandCode : int {
    GetClass = 1,
    SchoolGet = 2,
    VersionGet = 3,
    Reset = 4,
    ResetFile = 5,
    MailImport = 6,
    Connect = 10,
    Logout = 11,
    Challenge = 12,
    Proof = 13,
    ClasnameGet = 20,
    UserListXml = 21,
    ClassListXml = 22,
    MonLoginusers = 40,
    MonDisk = 41,
    MonUsers = 42,
    MonSendmail = 43,
    MonRecivemail = 44,
    MonTecher = 45,
    UserList = 46,
    KillUser = 50,
    Login = 80,
    SetClass = 82,
    SetPass = 85,
    GetPass = 86,
    NewmailCheck = 90,
    PathGet = 95,
    MailList = 110,
    MailListOf = 111,
    MailSend = 120,
    MailReceive = 130,
    MailReceiveNew = 135,
    MailStatus = 140,
    MailDelete = 150,
    MailReceiveCopy = 160,
    MailReceiveOf = 161,
    MailReceiveCopyPath = 165,
    MinnaPrefList = 170,
    MinnaOsusume = 171,
    MinnaKeyword = 172,
    MinnaArea = 173,
    MinnaAdd = 174,
    MinnaChange = 175,
    MinnaDelete = 176,
    MinnaKeylist = 177,
    MinnaAddComment = 178,
    MinnaAll = 179,
    SetMinnaAddress = 180,
    BbsList = 200,
    BbsListLines = 201,
    BbsListRecords = 202,
    BbsListWithStickers = 203,
    BbsDelList = 205,
    BbsDelListLines = 206,
    BbsDelListRecords = 207,
    BbsDelListWithStickers = 208,
    BbsTopic = 210,
    BbsDelTopic = 215,
    BbsSend = 220,
    BbsReceive = 230,
    BbsReceiveNew = 235,
    BbsReceiveCopy = 240,
    BbsReceiveCopyPath = 245,
    BbsDelete = 250,
    BbsShiori = 260,
    BbsUpdate = 271,
    BbsEgg = 280,
    DatabaseList = 300,
    DbClose = 305,
    DatabaseOpen = 310,
    CategoryGet = 320,
    CategoryPut = 330,
    KeywordGet = 340,
    KeywordPut = 350,
    AddRecord = 360,
    AddRecord2 = 361,
    ReplaceRecord = 365,
    ReplaceRecordTags = 366,
    DbDelRec = 370,
    DbDelete = 380,
    DbRecover = 385,
    DbDeleteCheck = 390,
    DbNameKeyword = 400,
    DbEditMode = 405,
    DbExchangeMode = 406,
    DbAttrib = 410,
    AddDb = 420,
    GakunenGet = 430,
    KamokuGet = 435,
    DbShiori = 460,
    DbShioriList = 465,
    DbTotalGet = 500,
    DbMajorSend = 510,
    DbMinorSend = 520,
    DbMinorGet = 530,
    DbTimeGet = 540,
    DbTimeGet2 = 541,
    DbMajorSelect = 550,
    DbMajorSelectMore = 555,
    DbMinorSelect = 560,
    DbMinorSelectMore = 565,
    DatabaseGet = 570,
    DbBangoGet = 580,
    DbOneGet = 590,
    DbReceive = 600,
    DbReceivePath = 605,
    DbReceiveQuiet = 610,
    DbReceiveQuietPath = 615,
    DbRename = 620,
    DbFlush = 625,
    DbCheck = 630,
    DbMapLoad = 650,
    DbMapSave = 651,
    DbMapUpdate = 652,
    DbMapWrite = 660,
    DbMapTagLoad = 670,
    DbMapTagSave = 671,
    NoteCreate = 680,
    NoteUpdate = 681,
    NoteDelete = 682,
    FileList = 800,
    FileGet = 810,
    FilePut = 820,
    NoteList = 830,
    NotePut = 831,
    FileDelete = 840,
    JibunList = 850,
    JibunAdd = 851,
    JibunReplace = 852,
    JibunDelete = 853,
    SysiniGet = 900,
};

/// Every number above it needs a login, also one that has no row.
inline constexpr int kLastNumberBeforeLogin = 80;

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
