#pragma once

#include <chrono>

#include "base/path.h"
#include "formats/desk_settings.h"

namespace kuralim::client {

/// KRDESKCL.INI, as docs/settings/krdeskcl.md describes it.
struct ClientSettings {
    // [Config]
    Sjis serverAddress;
    int port = 0;
    Path networkPath;
    Path noteDataPath;
    Sjis noteDisk;
    Sjis floppyDisk;
    std::chrono::minutes mailCheckTime{1};
    Sjis myFolderDrive;  ///< A letter and ":", or empty.
    bool desktopCover = false;
    bool sealFunction = false;
    // [Menu]
    bool mailButton = true;
    bool utilityMenu = false;
    bool sizeMenu = true;       ///< SizeChange is "ON".
    bool sizeSwitching = true;  ///< SizeChange is not "OFF".
    SizeMode sizeMode = SizeMode::Small;
    // [Login]
    AutoLogin autoLogin = AutoLogin::Off;
    bool noteDiskUse = true;
    bool noteDiskMake = false;
    bool ctrlKeyUse = true;
    bool passwordUse = true;
    // [System]
    int school = 0;
    Sjis schoolName;
    bool openIme = true;
    // [Viewer]
    bool viewerFullScreen = false;
    bool keepViewerMode = true;
    // [Editer]
    Sjis defaultMyFolder;
};

ClientSettings LoadSettings();

}  // namespace kuralim::client
