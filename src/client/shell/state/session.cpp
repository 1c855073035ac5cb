#include "client/shell/state/session.h"

#include "base/profile.h"

namespace kuralim::client {

Status WriteLoginDat(const Path& file, const Session& session, const SessionKeys& further) {
    return Profile(file).Change([&](IniText& ini) {
        SetSetting(ini, kSessionTel, session.tel);
        SetSetting(ini, kSessionClassId, session.classId);
        SetSetting(ini, kSessionUserName, session.userName);
        SetSetting(ini, kSessionSchoolName, session.schoolName);
        SetSetting(ini, kSessionUserId, session.userId);
        SetSetting(ini, kSessionClassName, session.className);
        for (const IniText::Entry& entry : further) {
            ini.Set(Sjis::FromBytes(kSessionTel.section), entry.key, entry.value);
        }
    });
}

SessionKeys FetchPaths(ServerLink& link, const DeskSettings& settings, const Session& session) {
    SessionKeys paths;
    if (!link.Accepts(CommandLine(CommandCode::PathGet))) {
        return paths;
    }
    for (const SettingKey key : {kSessionMail, kSessionBoards, kSessionDatabases}) {
        const std::optional<Sjis> line = link.NetReadLine();
        if (!line) {
            return paths;
        }
        paths.push_back(SettingEntry(key, (settings.config.networkPath / *line).Text()));
    }
    paths.push_back(SettingEntry(kSessionNote, UserNoteFolder(settings.config.noteDataPath, session.userId).Text()));
    if (!settings.editer.defMyFolder.empty()) {
        paths.push_back(SettingEntry(kSessionDefaultMyFolder, settings.editer.defMyFolder));
    }
    return paths;
}

void SaveSizeMode(SizeMode mode) {
    Profile(SessionFilePath())
        .Change([mode](IniText& ini) { SetSetting(ini, kSessionSizeMode, SizeModeText(mode)); })
        .Ignore();
}

}  // namespace kuralim::client
