#include "gateway/core/settings/gateway_settings.h"

#include "base/format.h"
#include "base/profile.h"
#include "formats/admin_paths.h"
#include "gateway/core/mail/addresses.h"

namespace kuralim::gateway {

void GatewaySettings::ReloadRules() {
    const std::shared_ptr<const IniText> system = Profile(paths.systemFile).Read();
    toSchool = RuleSet::Read(*system, ToSchoolKeys());
    toInternet = RuleSet::Read(*system, ToInternetKeys());
    fromSchool = RuleSet::Read(*system, FromSchoolKeys());
    fromInternet = RuleSet::Read(*system, FromInternetKeys());
    nameMode = system->GetInt("Postman", "EtcNameMode", kShowWholeName);
    acceptedExtensions = system->Get("Postman", "EtcExtList").Upper();
}

GatewaySettings LoadSettings(const Path& programFolder) {
    constexpr int kUsualTeacherClassCode = 909;
    const AdminPaths paths = AdminPaths::Find(programFolder);
    const SchoolPaths folders = SchoolPaths::Read(paths);
    const std::shared_ptr<const IniText> system = Profile(paths.systemFile).Read();
    GatewaySettings settings{
        .paths = paths,
        .spoolPath = folders.spoolPath.empty() ? programFolder : folders.spoolPath,
        .logDir = folders.logDir.empty() ? programFolder : folders.logDir,
        .schoolNameEng = system->Get(kSchoolSection, kSchoolNameEngKey),
        .schoolTel = system->Get(kSchoolSection, kSchoolTelKey),
        .schoolKind = system->GetInt(kSchoolSection, kSchoolKindKey),
        .teacherClassCode =
            Profile(paths.etcFolder / kRosterFileName).GetInt("TFlg", "Teacher", kUsualTeacherClassCode),
        .classes = ReadClassNames(paths.etcFolder / kClassNameFileName),
        .boards = ReadBoardGroups(*Profile(BoardDirectoryFile(folders.kuralimPath)).Read()),
        .account = MailAccount::Read(*system),
        .logLevel = TransferLogLevel(*system),
        .systemInfoUrl = system->Get("Postman", "SystemInfoUrl"),
        .refusesUntitled = system->GetInt("Postman", "NoTitle") == 1};
    settings.ReloadRules();
    return settings;
}

Sjis MissingSchoolMessage(const AdminPaths& paths) {
    const Sjis missing = paths.MissingSchool();
    return missing.empty() ? Sjis() : Format("%sがありません。\n\n%s", paths.systemFile, missing);
}

}  // namespace kuralim::gateway
