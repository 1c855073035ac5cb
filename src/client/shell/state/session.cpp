#include "client/shell/state/session.h"

#include "base/profile.h"

namespace kuralim::client {

Status WriteLoginDat(const Path& file, const Session& session, const SessionKeys& further) {
    return Profile(file).Change([&](IniText& ini) {
        ini.Set("Config", "Tel", session.tel);
        ini.Set("Config", "ClasID", session.classId);
        ini.Set("Config", "UserName", session.userName);
        ini.Set("Config", "OrganName", session.schoolName);
        ini.Set("Config", "UserID", session.userId);
        ini.Set("Config", "ClasName", session.className);
        for (const IniText::Entry& entry : further) {
            ini.Set("Config", entry.key, entry.value);
        }
    });
}

SessionKeys FetchPaths(ServerLink& link, const DeskSettings& settings, const Session& session) {
    SessionKeys paths;
    if (!link.Accepts(CommandLine(CommandCode::PathGet))) {
        return paths;
    }
    for (const Sjis& key : std::vector<Sjis>{"Mail", "Bbs", "Db"}) {
        const std::optional<Sjis> line = link.NetReadLine();
        if (!line) {
            return paths;
        }
        paths.push_back({key, (settings.config.networkPath / *line).Text()});
    }
    paths.push_back({"Note", UserNoteFolder(settings.config.noteDataPath, session.userId).Text()});
    if (!settings.editer.defMyFolder.empty()) {
        paths.push_back({"DefMyFolder", settings.editer.defMyFolder});
    }
    return paths;
}

void SaveSizeMode(SizeMode mode) {
    Profile(SessionFilePath()).SetInt("Config", "SizeMode", static_cast<int>(mode)).Ignore();
}

}  // namespace kuralim::client
