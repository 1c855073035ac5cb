#include "server/core/config.h"

#include <unistd.h>

#include "base/files.h"
#include "formats/admin_paths.h"
#include "formats/roster_file.h"
#include "server/core/text.h"

namespace kuralim::server {
namespace {

constexpr std::size_t kMaxSchoolText = 127;
constexpr int kDefaultAvailableDiskSize = 20;

SchoolIdentity read_school(const IniText& ini) {
    const auto text = [&](const Sjis& key) { return ini.Get("System", key).Left(kMaxSchoolText); };
    return {text("SchoolName"), text("SchoolNameEng"),         text("Prefecture"),
            text("City"),       get_digits(text("SchoolTel")), ini.GetInt("System", "School")};
}

}  // namespace

bool SchoolIdentity::has_tel(const Sjis& text) const {
    return get_digits(text) == tel;
}

void SchoolIdentity::put_tags(TaggedRecord& record) const {
    record["SCLT"] = tel_text();
    record["SCLN"] = name;
    record["SCLE"] = englishName;
    record["SCLP"] = prefecture;
    record["SCLC"] = city;
    record["ATTR"] = Sjis::Number(kind);
}

std::optional<Fatal> Config::load(const Path& folder) {
    programFolder = folder;
    file = Profile(folder / kSystemFileName);
    const auto ini = file.Read();
    const SchoolPaths folders = SchoolPaths::Read(AdminPaths::Find(folder), kServerPathRules);

    school = read_school(*ini);
    kuralimPath = folders.kuralimPath;
    networkPath = folders.networkPath;
    noteDataPath = folders.noteDataPath;
    logDir = folders.logDir.empty() ? folder : folders.logDir;
    homePath = folders.homePath;
    spoolPath = folders.spoolPath;
    port = static_cast<std::uint16_t>(get_digits(ini->Get("Config", "Port", "12345")));
    natUse = ini->IsOn("System", "NATUse");
    reload();

    if (kuralimPath.empty()) {
        return Fatal{"KuralimPathが正しく設定されていません。\nKuralimを終了いたします。",
                     access_problem(file.FilePath(), R_OK)};
    }
    const std::pair<Sjis, Path> required[] = {{kKuralimPathKey, kuralimPath},
                                              {kNetworkPathKey, networkPath},
                                              {kNoteDataPathKey, noteDataPath},
                                              {kLogDirKey, logDir},
                                              {kHomePathKey, homePath}};
    for (const auto& [key, value] : required) {
        if (value.empty() || !Exists(value)) {
            return Fatal{key + "に書かれたパスが存在しません。\nKuralimを終了いたします。",
                         value.empty() ? Sjis() : access_problem(value, R_OK)};
        }
    }
    return std::nullopt;
}

std::vector<Sjis> Config::problems() const {
    std::vector<Sjis> found;
    for (const Path& folder : {programFolder, kuralimPath, networkPath, noteDataPath, homePath, spoolPath, logDir}) {
        if (const Sjis problem = folder.empty() ? Sjis() : access_problem(folder, R_OK | W_OK); !problem.empty()) {
            found.push_back(problem);
        }
    }
    for (const Path& name : {Path(kSystemFileName), Path(kRosterFileName), Path(kClassNameFileName)}) {
        if (const Path settings = programFolder / name; Exists(settings)) {
            if (const Sjis problem = access_problem(settings, R_OK); !problem.empty()) {
                found.push_back(problem);
            }
        }
    }
    return found;
}

void Config::reload() {
    const auto ini = file.Read();
    ipMode = ini->GetInt("System", "IPMODE") != 0;
    availableDiskSize = ini->GetInt("System", "AvailableDiskSize", kDefaultAvailableDiskSize);
    noInternetMail = ini->GetInt("Postman", "NoInternetMail") != 0;
    internetAccessMode = ini->GetInt("Postman", "InternetAccessMode");
}

Path Config::home_folder(std::uint32_t userId) const {
    return homePath / UserKey(userId);
}

}  // namespace kuralim::server
