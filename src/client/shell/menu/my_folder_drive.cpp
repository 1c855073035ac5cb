#include "client/shell/menu/my_folder_drive.h"

#include <QStandardPaths>

#include "base/files.h"
#include "desktop/drives.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

bool IsLink(const Path& path) {
    const std::optional<FileInfo> info = Inspect(path);
    return info && info->isLink;
}

}  // namespace

MyFolderDrive::MyFolderDrive(const DeskSettings& settings, const Session& session)
    : m_letter(settings.config.myFolderDrive[0]) {
    const Path folder = UserFolder(settings.config.noteDataPath, session.userId) / "MyFolder";
    if (m_letter != '\0' && MakeFolders(folder)) {
        desktop::MapDrive(m_letter, folder).Ignore();
        MakeDesktopShortcut(folder, IsPlainName(session.userName) ? session.userName : session.userId);
    }
}

MyFolderDrive::~MyFolderDrive() {
    if (IsLink(m_shortcut)) {
        RemoveFile(m_shortcut).Ignore();
    }
    desktop::UnmapDrive(m_letter);
}

void MyFolderDrive::MakeDesktopShortcut(const Path& folder, const Sjis& name) {
    const Path shortcut = ToPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)) / name;
    // One that a crashed session left behind is taken over; anything else of that name is the user's.
    if (MakeLink(shortcut, folder) || IsSameFile(shortcut, folder)) {
        m_shortcut = shortcut;
    }
}

}  // namespace kuralim::client
