#pragma once

#include <vector>

#include "formats/admin_paths.h"
#include "formats/board_files.h"
#include "formats/roster_file.h"
#include "gateway/core/settings/mail_account.h"
#include "gateway/core/settings/rule_settings.h"

namespace kuralim::gateway {

/// All that the gateway reads when it starts; see docs/mail-gateway.md.
struct GatewaySettings {
    /// Takes the rules up again after they were edited.
    void ReloadRules();

    Path SendFolder() const { return spoolPath / "SEND"; }
    Path ReceiveFolder() const { return spoolPath / "RECEIVE"; }
    Path FetchedFolder() const { return ReceiveFolder() / "TEMP"; }

    AdminPaths paths;
    Path spoolPath;
    /// Holds the transfer log and the record copies.
    Path logDir;

    Sjis schoolNameEng;
    Sjis schoolTel;
    int schoolKind = 0;
    int teacherClassCode = 0;
    std::vector<ClassName> classes;
    std::vector<BoardGroup> boards;

    MailAccount account;
    int logLevel = 0;
    /// The page that the system-information mail refers to.
    Sjis systemInfoUrl;

    RuleSet toSchool;
    RuleSet toInternet;
    RuleSet fromSchool;
    RuleSet fromInternet;
    int nameMode = 0;
    /// In upper case.
    Sjis acceptedExtensions;
    bool refusesUntitled = false;
};

/// NOTESYS.INI should exist; without it everything is at its default.
GatewaySettings LoadSettings(const Path& programFolder);

/// What POSTMAN and POSTCFG say before they end where `paths` lead to no NOTESYS.INI, with the reason after it; empty
/// where it is there.
Sjis MissingSchoolMessage(const AdminPaths& paths);

}  // namespace kuralim::gateway
