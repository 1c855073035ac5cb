#include "client/shell/state/session.h"

#include "base/profile.h"

namespace kuralim::client {

Status WriteLoginDat(const Path& file, const Session& session) {
    return Profile(file).Change([&](IniText& ini) {
        ini.Set("Config", "Tel", session.tel);
        ini.Set("Config", "ClasID", session.classId);
        ini.Set("Config", "UserName", session.userName);
        ini.Set("Config", "OrganName", session.schoolName);
        ini.Set("Config", "UserID", session.userId);
        ini.Set("Config", "ClasName", session.className);
    });
}

void FetchPaths(ServerLink& link, const ClientSettings& settings, const Session& session) {
    if (!link.Accepts("95 PATH_GET")) {
        return;
    }
    const std::vector<Sjis> sharedKeys = {"Mail", "Bbs", "Db"};
    std::vector<IniText::Entry> entries;
    for (const Sjis& key : sharedKeys) {
        if (const auto line = link.NetReadLine()) {
            entries.push_back({key, (settings.networkPath / *line).Text()});
        }
    }
    if (entries.size() == sharedKeys.size()) {
        entries.push_back({"Note", UserNoteFolder(settings.noteDataPath, session.userId).Text()});
        if (!settings.defaultMyFolder.empty()) {
            entries.push_back({"DefMyFolder", settings.defaultMyFolder});
        }
    }
    const auto write = [&](IniText& ini) {
        for (const auto& entry : entries) {
            ini.Set("Config", entry.key, entry.value);
        }
    };
    Profile(SessionFilePath()).Change(write).Ignore();
}

void SaveSizeMode(SizeMode mode) {
    Profile(SessionFilePath()).SetInt("Config", "SizeMode", static_cast<int>(mode)).Ignore();
}

}  // namespace kuralim::client
