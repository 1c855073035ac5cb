#include "client/shell/state/settings.h"

#include <algorithm>

namespace kuralim::client {
namespace {

constexpr int kDefaultPort = 12345;
/// Longer intervals would overflow a timer.
constexpr int kMaxMailCheckMinutes = 9999;

Sjis CheckedDriveName(const Sjis& value) {
    const Sjis name = value.size() == 1 ? value + ":" : value.Mid(0, 2);
    const char letter = name.Lower()[0];
    return letter >= 'a' && letter <= 'z' && name[1] == ':' ? name : Sjis();
}

AutoLogin ToAutoLogin(int number) {
    const auto mode = static_cast<AutoLogin>(number);
    return mode == AutoLogin::Off || mode == AutoLogin::Silent ? mode : AutoLogin::ConfirmOnly;
}

}  // namespace

ClientSettings LoadSettings() {
    const auto ini = ClientSettingsFile().Read();
    const auto isNotOff = [&](const Sjis& section, const Sjis& key, const Sjis& fallback = "ON") {
        return !ini->Get(section, key, fallback).EqualsNoCase("OFF");
    };
    return {
        .serverAddress = ini->Get("Config", "ServerAddress", "localhost"),
        .port = ini->GetInt("Config", "Port", kDefaultPort),
        .networkPath = ini->Get("Config", "NetworkPath"),
        .noteDataPath = ini->Get("Config", "NoteDataPath"),
        .noteDisk = ini->Get("Config", "NoteDisk").Left(3),
        .floppyDisk = ini->Get("Config", "FlopyDisk"),
        .mailCheckTime =
            std::chrono::minutes(std::clamp(ini->GetInt("Config", "MailCheckTime", 1), 1, kMaxMailCheckMinutes)),
        .myFolderDrive = CheckedDriveName(ini->Get("Config", "MyFolderMapToDriveName")),
        .desktopCover = ini->Get("Config", "DeskTopCover") == "ON",
        .sealFunction = ini->IsOn("Config", "SealFunction"),
        .mailButton = isNotOff("Menu", "MailButton"),
        .utilityMenu = ini->IsOn("Menu", "UtilityMenu"),
        .sizeMenu = ini->IsOn("Menu", "SizeChange", true),
        .sizeSwitching = isNotOff("Menu", "SizeChange"),
        .sizeMode = ToSizeMode(ini->GetInt("Menu", "SizeMode")),
        .autoLogin = ToAutoLogin(ini->GetInt("Login", "AutoLoginMode")),
        .noteDiskUse = isNotOff("Login", "NoteDiskUse"),
        .noteDiskMake = isNotOff("Login", "NoteDiskMake", "OFF"),
        .ctrlKeyUse = isNotOff("Login", "CtrlKeyUse"),
        .passwordUse = isNotOff("Login", "PasswordUse"),
        .school = ini->GetInt("System", "School"),
        .schoolName = ini->Get("System", "SchoolName"),
        .openIme = isNotOff("System", "Fep"),
        .viewerFullScreen = ini->GetInt("Viewer", "DispMode") != 0,
        .keepViewerMode = ini->IsOn("Viewer", "KeepDispMode", true),
        .defaultMyFolder = ini->Get("Editer", "DefMyFolder"),
    };
}

}  // namespace kuralim::client
