#include "viewer/settings.h"

#include "base/format.h"

namespace kuralim::viewer {
namespace {

bool IsNotOff(const IniText& ini, const Sjis& key) {
    return !ini.Get("Viewer", key).EqualsNoCase("OFF");
}

void ReadFonts(const IniText& ini, NoteFonts& fonts) {
    for (int level = 0; level < kFontLevels; ++level) {
        NoteFont& font = fonts[level];
        font.face = ini.Get("Font", Format("Level%u", level), font.face).Left(NoteFont::kMaxFaceSize);
        const int points = ini.GetInt("Font", Format("Point%u", level));
        if (points >= 1 && points <= UINT8_MAX) {
            font.points = points;
        }
    }
}

}  // namespace

ViewerSettings LoadSettings() {
    const std::shared_ptr<const IniText> ini = ClientSettingsFile().Read();
    const SessionFile session = ReadSessionFile();

    ViewerSettings settings;
    settings.level = ChooseWordingLevel(ini->GetInt("System", "School", 1), session.classId);
    settings.menuDispChange = ini->IsOn("Config", "MenuDispChange");
    settings.sizeMode = session.sizeMode;
    settings.captionChangeDisp = ini->GetInt("Viewer", "CaptionChangedisp", 1) != 0;

    settings.printer = ini->IsOn("Viewer", "Printer", true) || ini->IsOn("Config", "Printer", true);
    settings.clipboard = ini->IsOn("Viewer", "Clipboard", true);
    settings.directJump = IsNotOff(*ini, "DirectJump");
    settings.pageThumbnailDsp = IsNotOff(*ini, "PageThumbnailDsp");
    settings.printSamePageDsp = ini->IsOn("Viewer", "PrintSamePageDsp");
    settings.rendering = page::RenderSettings::Read(*ini);
    settings.rendering.wideAutoUrls = true;
    ReadFonts(*ini, settings.fonts);

    settings.noteDataPath = ini->Get("Config", "NoteDataPath");
    settings.userId = session.userId;
    if (!settings.noteDataPath.empty() && !settings.userId.empty()) {
        const Profile own(UserFolder(settings.noteDataPath, settings.userId) / "KRDCUSER.INI");
        settings.toolBarTips = own.Get("Viewer", "ToolBarTips", "ON") == "ON";
    }
    return settings;
}

}  // namespace kuralim::viewer
