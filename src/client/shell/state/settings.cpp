#include "client/shell/state/settings.h"

#include "formats/client_files.h"

namespace kuralim::client {

ClientSettings LoadSettings() {
    const DeskSettings desk = DeskSettings::Read(RememberedClientSettings());
    const DeskSettings::Config& config = desk.config;
    return {
        .serverAddress = config.serverAddress,
        .port = config.port,
        .networkPath = config.networkPath,
        .noteDataPath = config.noteDataPath,
        .noteDisk = config.noteDisk,
        .floppyDisk = config.floppyDisk,
        .mailCheckTime = config.mailCheckTime,
        .myFolderDrive = config.myFolderDrive,
        .desktopCover = config.desktopCover,
        .sealFunction = config.sealFunction,
        .mailButton = desk.menu.mailButton,
        .utilityMenu = desk.menu.utilityMenu,
        .sizeMenu = desk.menu.sizeMenu,
        .sizeSwitching = desk.menu.sizeSwitching,
        .sizeMode = desk.menu.sizeMode,
        .autoLogin = desk.login.autoLogin,
        .noteDiskUse = desk.login.noteDiskUse,
        .noteDiskMake = desk.login.noteDiskMake,
        .ctrlKeyUse = desk.login.ctrlKeyUse,
        .passwordUse = desk.login.passwordUse,
        .school = desk.system.school,
        .schoolName = desk.system.schoolName,
        .openIme = desk.system.fep,
        .viewerFullScreen = desk.viewer.fullScreen,
        .keepViewerMode = desk.viewer.keepDispMode,
        .defaultMyFolder = desk.editer.defMyFolder,
    };
}

}  // namespace kuralim::client
