#pragma once

#include "base/path.h"
#include "base/profile.h"
#include "base/sjis.h"

// The two files through which the client, the editor and the viewer of one PC agree; docs/settings describes their
// keys.
namespace kuralim {

/// KRDESKCL.INI in the program folder.
Profile ClientSettingsFile();

/// A key of KRDESKCL.INI or LOGIN.DAT as the file spells it. Whatever a program writes into them is named here, and
/// read back with the same name.
struct SettingKey {
    const char* section;
    const char* key;
};

Sjis GetSetting(const IniText& file, SettingKey key, const Sjis& fallback = {});
void SetSetting(IniText& file, SettingKey key, const Sjis& value);
/// For IniText::SetSection, whose section is the key's.
IniText::Entry SettingEntry(SettingKey key, Sjis value);

// The keys of KRDESKCL.INI that the programs write; the settings dialog shows the first five.
inline constexpr SettingKey kServerAddressSetting{"Config", "ServerAddress"};
inline constexpr SettingKey kNetworkPathSetting{"Config", "NetworkPath"};
inline constexpr SettingKey kNoteDataPathSetting{"Config", "NoteDataPath"};
inline constexpr SettingKey kNoteDiskSetting{"Config", "NoteDisk"};
inline constexpr SettingKey kMailCheckTimeSetting{"Config", "MailCheckTime"};
inline constexpr SettingKey kSchoolNameSetting{"System", "SchoolName"};
inline constexpr SettingKey kSizeModeSetting{"Menu", "SizeMode"};

// The keys of LOGIN.DAT.
inline constexpr SettingKey kSessionTel{"Config", "Tel"};
inline constexpr SettingKey kSessionClassId{"Config", "ClasID"};
/// How the roster manager has always spelt it on a note disk; the case of a key does not count.
inline constexpr SettingKey kNoteDiskClassId{"Config", "ClasId"};
inline constexpr SettingKey kSessionUserName{"Config", "UserName"};
inline constexpr SettingKey kSessionSchoolName{"Config", "OrganName"};
inline constexpr SettingKey kSessionUserId{"Config", "UserID"};
inline constexpr SettingKey kSessionClassName{"Config", "ClasName"};
/// The folders of this login's mail, boards and databases, and of the user's notes.
inline constexpr SettingKey kSessionMail{"Config", "Mail"};
inline constexpr SettingKey kSessionBoards{"Config", "Bbs"};
inline constexpr SettingKey kSessionDatabases{"Config", "Db"};
inline constexpr SettingKey kSessionNote{"Config", "Note"};
inline constexpr SettingKey kSessionDefaultMyFolder{"Config", "DefMyFolder"};
inline constexpr SettingKey kSessionSizeMode{"Config", "SizeMode"};

/// Writes what a program remembers in KRDESKCL.INI by itself, such as the school's name. Where this account may not
/// write KRDESKCL.INI, as on a classroom PC, whose file names the server and the programs that open a note's files,
/// the value is kept for this account alone in RememberedClientSettingsFile(); only [System] SchoolName and [Menu]
/// SizeMode come back from there. The program goes on with the value it has, so a failure of both is only told on
/// standard error: the next start would not find the value.
void RememberClientSetting(SettingKey key, const Sjis& value);

/// REMEMBER.INI in the temporary folder: what RememberClientSetting kept for this account.
Profile RememberedClientSettingsFile();

/// KRDESKCL.INI as it is, with the school's name and the size that this account remembered in place of its own. A
/// REMEMBER.INI that is a link or larger than those keys need is passed over, and replaced at the next remembering.
IniText RememberedClientSettings();

/// LOGIN.DAT in `folder`: the temporary folder's, a note disk's or a leftover note's.
Path SessionFileIn(const Path& folder);

/// LOGIN.DAT in the temporary folder. It exists from the login to the logout.
Path SessionFilePath();

enum class SizeMode { Small = 0, Medium = 1, FullScreen = 2 };

/// 640 x 480 for a number that names no size.
SizeMode ToSizeMode(int number);
/// As the files hold it.
Sjis SizeModeText(SizeMode mode);
/// The size of the next start, in KRDESKCL.INI, as RememberClientSetting keeps it.
void RememberSizeMode(SizeMode mode);

/// [Config] of a session file, which every program reads through ReadSessionFile. See docs/settings/login-dat.md.
struct SessionFile {
    Sjis tel;
    Sjis classId;  ///< Grade (1 digit), class (2) and seat (2).
    Sjis userName;
    Sjis schoolName;
    Sjis userId;  ///< Digits or empty, whatever the file says: it goes into paths and commands.
    Sjis className;
    Path mailFolder;
    Path noteFolder;
    Sjis defaultMyFolder;
    SizeMode sizeMode = SizeMode::Small;

    bool operator==(const SessionFile&) const = default;
};

/// A missing key takes its value from `missing`; a key that is present, even empty, does not.
SessionFile ReadSessionFile(const IniText& file, const SessionFile& missing = {});
SessionFile ReadSessionFile(const Path& file = SessionFilePath());

/// A user's own folder below [Config] NoteDataPath, and the folder of their notes in it.
Path UserFolder(const Path& noteDataPath, const Sjis& userId);
Path UserNoteFolder(const Path& noteDataPath, const Sjis& userId);

}  // namespace kuralim
