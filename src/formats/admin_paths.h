#pragma once

#include "base/path.h"

namespace kuralim {

inline constexpr char kSystemFileName[] = "NOTESYS.INI";

/// Where an administration program finds the school's files.
///
/// ADMINKIT.INI beside the program may name the server's settings folder in [System] EtcPath. It then also holds the
/// server's data folders as this computer reaches them. Otherwise the program runs in the settings folder itself.
struct AdminPaths {
    static AdminPaths Find(const Path& programFolder);

    /// Why there is no NOTESYS.INI to work on, for the administrator: ADMINKIT.INI is missing, or its EtcPath leads
    /// to no NOTESYS.INI. Empty when it is there. A program that is told this ends, and writes nothing: beside the
    /// program it would start a school of its own.
    Sjis MissingSchool() const;

    bool hasEtcPath = false;
    Path programFolder;
    Path adminFile;   ///< ADMINKIT.INI beside the program.
    Path etcFolder;   ///< Holds NOTESYS.INI, the roster files, MINNAADR.INI and KRWEBGEN.INI.
    Path pathFile;    ///< ADMINKIT.INI with an EtcPath, else NOTESYS.INI.
    Path systemFile;  ///< NOTESYS.INI.
};

// The folder keys of the paths file, which messages to the administrator name too.
inline constexpr char kKuralimPathKey[] = "KuralimPath";
inline constexpr char kNetworkPathKey[] = "NetworkPath";
inline constexpr char kHomePathKey[] = "HomePath";
inline constexpr char kNoteDataPathKey[] = "NoteDataPath";
inline constexpr char kSpoolPathKey[] = "SpoolPath";
inline constexpr char kHttpPathKey[] = "HTTPPath";
inline constexpr char kLogDirKey[] = "LogDir";
inline constexpr char kMeiboDirKey[] = "MeiboDir";

// The keys of NOTESYS.INI's [System] that tell which school this is.
inline constexpr char kSchoolSection[] = "System";
inline constexpr char kSchoolNameKey[] = "SchoolName";
inline constexpr char kSchoolNameEngKey[] = "SchoolNameEng";
inline constexpr char kSchoolTelKey[] = "SchoolTel";
/// Its kind, 1 to 5.
inline constexpr char kSchoolKindKey[] = "School";

/// Where two programs' rules for the paths file differ, each keeps its own.
struct SchoolPathRules {
    /// The server's: NetworkPath and HomePath that are missing are KuralimPath, and NoteDataPath is the folder
    /// "nothing" beside it. One that is there but empty stays empty.
    bool dataRootStandsIn = false;
    /// The roster manager's: a key that ADMINKIT.INI lacks is looked for in NOTESYS.INI beside the program.
    bool programFolderFileStandsIn = false;
};

inline constexpr SchoolPathRules kServerPathRules{.dataRootStandsIn = true};
inline constexpr SchoolPathRules kRosterPathRules{.programFolderFileStandsIn = true};

/// The school's folders as this computer reaches them, read from the paths file of AdminPaths: the one reader of its
/// folder keys for every program. A folder that is given relative lies in the program folder, since no program here
/// has a working directory to speak of. One that is not given, or empty, is an empty path unless the rules fill it in;
/// each program says what it does without one.
struct SchoolPaths {
    static SchoolPaths Read(const AdminPaths& where, SchoolPathRules rules = {});

    Path kuralimPath;   ///< [System] KuralimPath, the data root of the index files.
    Path networkPath;   ///< [System] NetworkPath, the notes of boards, mailboxes and databases.
    Path homePath;      ///< [System] HomePath, the users' folders.
    Path noteDataPath;  ///< [System] NoteDataPath, the users' note folders.
    Path spoolPath;     ///< [System] SpoolPath, the mail spool.
    Path httpPath;      ///< [System] HTTPPath, the published site.
    Path logDir;        ///< [Syslog] LogDir.
    Path meiboDir;      ///< [Meibo] MeiboDir, where the roster's file dialogs open.
};

}  // namespace kuralim
