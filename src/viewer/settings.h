#pragma once

#include "formats/desk_settings.h"
#include "formats/wording.h"
#include "page/renderer.h"

namespace kuralim::viewer {

/// What KRDESKCL.INI, the session's LOGIN.DAT and the reader's KRDCUSER.INI say (docs/viewer.md).
struct ViewerSettings {
    WordingLevel level = WordingLevel::Elementary;
    /// Whether the youngest get a wording of their own.
    bool menuDispChange = false;
    SizeMode sizeMode = SizeMode::Small;
    /// Whether the reader may switch between window and full screen.
    bool captionChangeDisp = true;

    bool toolBarTips = true;
    bool printer = true;
    bool clipboard = true;
    bool directJump = true;
    /// The page jump shows thumbnails instead of asking for a number.
    bool pageThumbnailDsp = true;
    /// The print settings offer to fill a sheet with one page.
    bool printSamePageDsp = false;

    /// For a note without fonts of its own.
    NoteFonts fonts = page::FallbackFonts();

    Path noteDataPath;
    Sjis userId;

    /// KRDESKCL.INI itself, for the lists of the files that may be opened.
    DeskSettingsSource desk;

    /// How pages are drawn, as the settings were when the viewer started.
    const DeskSettings::Drawing& Drawing() const { return desk.AtStart().drawing; }
};

ViewerSettings LoadSettings();

}  // namespace kuralim::viewer
