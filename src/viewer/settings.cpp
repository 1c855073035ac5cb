#include "viewer/settings.h"

namespace kuralim::viewer {

ViewerSettings LoadSettings() {
    ViewerSettings settings;
    const DeskSettings& desk = settings.desk.AtStart();
    const SessionFile session = ReadSessionFile();

    settings.level = ChooseWordingLevel(desk.system.school, session.classId);
    settings.menuDispChange = desk.config.menuDispChange;
    settings.sizeMode = session.sizeMode;
    settings.captionChangeDisp = desk.viewer.captionChangeDisp;

    settings.printer = desk.viewer.printer;
    settings.clipboard = desk.viewer.clipboard;
    settings.directJump = desk.viewer.directJump;
    settings.pageThumbnailDsp = desk.viewer.pageThumbnailDsp;
    settings.printSamePageDsp = desk.viewer.printSamePageDsp;
    settings.fonts = desk.fonts;

    settings.noteDataPath = desk.config.noteDataPath;
    settings.userId = session.userId;
    if (!settings.noteDataPath.empty() && !settings.userId.empty()) {
        const Profile own(UserFolder(settings.noteDataPath, settings.userId) / "KRDCUSER.INI");
        settings.toolBarTips = own.Get("Viewer", "ToolBarTips", "ON") == "ON";
    }
    return settings;
}

}  // namespace kuralim::viewer
