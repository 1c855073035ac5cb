#include "editor/start/environment.h"

#include "base/files.h"
#include "base/places.h"

namespace kuralim::editor {
namespace {

constexpr char kOwnSection[] = "KRDESKEDIT";

void WritePlaceholderSession(const Path& file) {
    Profile(file)
        .Change([](IniText& ini) {
            ini.SetSection(Sjis::FromBytes(kSessionTel.section),
                           {SettingEntry(kSessionTel, "000111222"), SettingEntry(kSessionClassName, "10203"),
                            SettingEntry(kSessionUserName, "一時　使用"), SettingEntry(kSessionSchoolName, "KRL"),
                            SettingEntry(kSessionUserId, "999999")});
        })
        .Ignore();
}

void FindNote(Environment& environment) {
    CEditorPaths& paths = environment.paths;
    paths.NotePath = environment.start.notePath;
    if (paths.NotePath.empty()) {
        if (!Exists(paths.SessionFile())) {
            WritePlaceholderSession(paths.SessionFile());
        }
        paths.NotePath = ProgramFolder() / "TEST.NTD";
    }
    paths.NoteFolder = paths.NotePath.Parent();
    environment.settings.IsNewNote = !environment.start.existingNote && !Exists(paths.NotePath);
    if (environment.settings.IsNewNote) {
        paths.NotePath = paths.NoteFolder / paths.NotePath.Name().Upper();
    }
}

CEditorIdentity ReadIdentity(const IniText& session) {
    const SessionFile file = ReadSessionFile(session, {.tel = "000111222",
                                                       .classId = "10234",
                                                       .userName = "LOGIN.DAT無し",
                                                       .schoolName = "クラリム小学校",
                                                       .userId = "0123456"});
    // The fourteenth byte of a class name only ever completes a double-byte character.
    const Sjis className = file.className.Left(14);
    return {.organisation = file.schoolName.Left(47),
            .telephone = file.tel.Left(15),
            .userName = file.userName.Left(47),
            .userId = file.userId.Left(15),
            .classId = file.classId.Left(5),
            .className = className.Left(13).size() == 13 ? className.Left(13) : className};
}

/// The paint tools' memory belongs to one user; the next one starts from the defaults.
void ForgetPreviousUser(const Path& ownIni, const Sjis& userId) {
    const Profile profile(ownIni);
    if (profile.Get(kOwnSection, "UserID") != userId) {
        profile.Change([&](IniText& ini) { ini.SetSection(kOwnSection, {{"UserID", userId}}); }).Ignore();
    }
}

void ReadSchoolSettings(const DeskSettings& desk, Environment& environment) {
    CEditorSettings& settings = environment.settings;
    const DeskSettings::Editer& editer = desk.editer;
    settings.UserChangeFlag = environment.start.keepAuthor || !editer.userChange;
    settings.ColorCompression = editer.colorCompression.value_or(settings.ColorCompression);
    settings.DefaultFontLevel = editer.DefaultFontLevel(environment.identity.Grade());
    environment.paths.SharedFolder = editer.objectLibPath;
    environment.fonts = desk.fonts;
}

void ReadUserSettings(const DeskSettings& desk, const SessionFile& session, Environment& environment) {
    CEditorSettings& settings = environment.settings;
    settings.SizeMode = session.sizeMode;
    settings.Level = ChooseWordingLevel(desk.system.school, session.classId);

    CEditorPaths& paths = environment.paths;
    paths.MailAddress = session.mailFolder;
    paths.UserFolder = desk.config.noteDataPath;
    ForgetPreviousUser(paths.OwnIniPath(), session.userId);
    if (!session.userId.empty()) {
        paths.UserFolder = UserFolder(desk.config.noteDataPath, session.userId);
        const Profile userIni(paths.UserFolder / "KRDCUSER.INI");
        settings.ToolBarTips = userIni.IsOn(kEditorSection, "ToolBarTips", true);
        settings.ColorTips = userIni.IsOn(kEditorSection, "ColorTips", true);
    }
}

}  // namespace

void CEditorIdentity::Sign(NoteHeader& header) const {
    header.Set(NoteField::Organisation, organisation);
    header.Set(NoteField::Telephone, telephone);
    header.Set(NoteField::Author, userName);
    header.Set(NoteField::UserId, userId);
    header.Set(NoteField::ClassId, "0" + classId);
    header.Set(NoteField::ClassName, className);
}

NoteHeader Environment::GetHeaderTemplate() const {
    NoteHeader header;
    identity.Sign(header);
    header.Set(NoteField::Title, start.title);
    header.SetPageCount(1);
    return header;
}

StartResult LoadSettings(const CommandLine& start) {
    StartResult result;
    Environment& environment = result.environment;
    CEditorPaths& paths = environment.paths;
    environment.start = start;
    paths.TempFolder = TempFolder();
    paths.ClientIniPath = ClientSettingsFile().FilePath();
    FindNote(environment);

    environment.desk = DeskSettingsSource(Profile(paths.ClientIniPath));
    const DeskSettings& desk = environment.desk.AtStart();
    const auto sessionText = Profile(paths.SessionFile()).Read();
    const SessionFile session = ReadSessionFile(*sessionText);
    environment.identity = ReadIdentity(*sessionText);
    ReadSchoolSettings(desk, environment);
    const bool needsIdentity = !environment.settings.UserChangeFlag;
    if (desk.config.noteDataPath.empty()) {
        result.failure = MessageId::NoNoteDataPath;
        result.failedFile = paths.ClientIniPath;
    } else if (needsIdentity && session.userId.empty()) {
        result.failure = MessageId::NoUserId;
        result.failedFile = paths.SessionFile();
    } else if (needsIdentity && !Exists(paths.SessionFile())) {
        result.failure = MessageId::NoSessionFile;
    } else {
        ReadUserSettings(desk, session, environment);
    }
    return result;
}

}  // namespace kuralim::editor
