#pragma once

#include "client/shell/state/client_state.h"

namespace kuralim::client {

/// While it lives, the user's own folder is a drive and has a shortcut on the desktop, if the settings name a drive.
class MyFolderDrive {
public:
    MyFolderDrive(const DeskSettings& settings, const Session& session);
    ~MyFolderDrive();
    MyFolderDrive(const MyFolderDrive&) = delete;
    MyFolderDrive& operator=(const MyFolderDrive&) = delete;

private:
    void MakeDesktopShortcut(const Path& folder, const Sjis& name);

    char m_letter;
    Path m_shortcut;
};

}  // namespace kuralim::client
