#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <vector>

#include "base/ini_text.h"
#include "base/path.h"
#include "base/profile.h"
#include "formats/client_files.h"
#include "formats/note/note.h"

// KRDESKCL.INI, the settings of one PC that the client, the editor, the viewer, batch printing and the roster manager
// share. Every key is read here and nowhere else, so that all programs take a value alike; docs/settings describes
// them. A missing file or key gives the defaults below.
namespace kuralim {

enum class AutoLogin { Off = 0, ConfirmOnly = 1, Silent = 2 };

/// A program that the editor offers for making an object of a kind: [Editer] ObjToolName<n>, ObjectTool<n> and
/// ObjectToolExt<n>, or for sound and video ObjTool<M|A>, ObjExt<M|A> and ObjTips<M|A>.
struct ObjectToolSetting {
    /// The menu text; for sound and video the tool tip.
    Sjis name;
    Sjis command;
    /// Without its dot, in the case that the setting has.
    Sjis extension;

    bool operator==(const ObjectToolSetting&) const = default;
};

/// [Viewer] ObjectExt<n> and Object<n>: the program that opens files of an extension.
struct ProgramForExtension {
    Sjis extension;  ///< At most three characters; it matches an extension in upper case only.
    Sjis program;

    bool operator==(const ProgramForExtension&) const = default;
};

struct DeskSettings {
    /// The switches that change how a page is drawn, by every program that draws one: the page renderer, the editor's
    /// page and its moving pictures. They come from several sections and go as one value, so that a new one is read
    /// here and followed where pages are drawn, with nothing to copy in between.
    struct Drawing {
        /// [Viewer] AutoURLJump: text that begins "http://" is a link.
        bool autoUrlJump = false;
        /// [Viewer] ImageRect: pictures get the frames that page::PictureFrame places.
        bool imageRect = false;
        /// [Viewer] TransparentObjectIcon: the marks of sounds and files keep their room but are not drawn.
        bool transparentObjectIcon = false;
        /// [Config] MojiHeight2Width: characters are as wide as they are high, a half-width one half as wide.
        bool mojiHeight2Width = false;
        /// [Editer] DDBLimit: pictures too large to be drawn safely are left out.
        bool ddbLimit = true;

        bool operator==(const Drawing&) const = default;
    };
    struct Config {
        Sjis serverAddress = "localhost";
        int port = 12345;
        Path networkPath;
        Path noteDataPath;
        Sjis noteDisk;  ///< At most three characters.
        Sjis floppyDisk;
        std::chrono::minutes mailCheckTime{1};
        Sjis myFolderDrive;  ///< A letter and ":", or empty.
        bool desktopCover = false;
        bool sealFunction = false;
        /// The youngest pupils get menus of their own wording.
        bool menuDispChange = false;

        bool operator==(const Config&) const = default;
    };
    struct Menu {
        bool mailButton = true;
        bool utilityMenu = false;
        bool sizeMenu = true;       ///< SizeChange is "ON".
        bool sizeSwitching = true;  ///< SizeChange is not "OFF".
        SizeMode sizeMode = SizeMode::Small;
        /// Batch printing offers these choices.
        bool printParentsOnly = true;
        bool printPageBreak = true;

        bool operator==(const Menu&) const = default;
    };
    struct Login {
        AutoLogin autoLogin = AutoLogin::Off;
        bool noteDiskUse = true;
        bool noteDiskMake = false;
        bool ctrlKeyUse = true;
        bool passwordUse = true;

        bool operator==(const Login&) const = default;
    };
    struct System {
        /// The kind of school: 0, 1 for an elementary school, 2 and above for older readers.
        int school = 1;
        Sjis schoolName;
        /// Japanese input opens after the login.
        bool fep = true;

        bool operator==(const System&) const = default;
    };
    struct Viewer {
        bool fullScreen = false;  ///< DispMode is not 0.
        bool keepDispMode = true;
        bool pageThumbnailDsp = true;
        /// The print button: [Viewer] Printer, or else [Config] Printer.
        bool printer = true;
        bool directJump = true;
        bool clipboard = true;
        bool captionChangeDisp = true;
        bool printSamePageDsp = false;
        /// Files that come in notes.
        std::vector<ProgramForExtension> programs;
        bool executeAll = false;
        Sjis executeList;  ///< Upper case.
        Sjis inhibitList;  ///< Upper case.
        bool objectSave = false;

        bool operator==(const Viewer&) const = default;
    };
    struct Editer {
        // What the editor keeps and offers.
        bool userChange = true;
        bool viewStart = false;
        bool pageThumbnailDsp = true;
        bool autoDakuon = false;
        bool enterMark = true;
        bool imeAutoControl = false;
        int undoTextMode = 20;
        /// Edits to an undo step; 0 when a step begins with a move of the caret.
        int wordUndoCount = 0;
        /// By the first digit of the class id; "" for the key without one.
        std::map<Sjis, int> defaultFontSize;
        std::map<Sjis, Sjis> kigou;
        Sjis kigouStart;
        bool kigouR = false;
        bool genkoMode = true;
        bool buttonShow = true;
        bool noteJumpUrl = false;
        bool folderButton = true;
        // Commands that "OFF" takes away.
        bool jumpMessage = false;
        bool noteMerge = true;
        bool inlineEtcObj = true;
        bool directJump = true;
        bool changeTextColor = true;
        bool textInport = true;
        bool clipboardView = true;
        bool inlineImage = true;
        bool inlineSound = true;
        bool backgroundMusic = true;
        bool bgmEndToNext = true;
        /// Object tools 1 to 10 that have a name.
        std::vector<ObjectToolSetting> objectTools;
        ObjectToolSetting soundTool;
        ObjectToolSetting videoTool;
        int retryTime = 5;
        std::chrono::milliseconds retryWait{3000};

        // Pictures.
        bool imageCompression = true;
        /// Nothing when not set: each program has its own default.
        std::optional<int> colorCompression;
        int jpegCompressQuality = 75;
        bool bakGrEditer = false;
        bool usualimageQuant = false;

        // Folders and choosers.
        Path objectLibPath;
        Path defEtcFolder;
        Sjis defMyFolder;
        bool pngSelect = true;
        bool preViewExe = true;
        /// The folder that keeps a copy of what is deleted from everyone's folder; empty for none.
        Path minnaBackupPath;

        // The paint tools. Lists keep their text; the paint tools read it.
        int gridWidth = 10;
        /// Nothing when not set: each program has its own default.
        std::optional<int> undoImgMode;
        Sjis stumpContractList;
        int stampRepeatSize = 100;
        bool rotationDlg = true;
        bool arrowDlgMode = false;
        bool memLineDlgMode = false;
        Path graphPath;
        Sjis lineWidth = "3,5,7,9";
        Sjis arrowList = "1,13,25:3,30,25:5,50,25";
        Sjis arrowLen = "5,10,20";
        Sjis arrowArc = "15,25,45";
        Sjis memLineCustmList =
            "2,1,10,3,1,5,3,3:2,1,20,3,3,5,6,3:2,1,30,3,3,5,6,3:2,1,40,3,3,5,6,3:"
            "2,3,10,3,1,5,3,3:2,3,20,3,3,5,6,3:2,3,30,3,3,5,6,3:2,3,40,3,3,5,6,3";
        Sjis memLineMemoriWidth = "10,20,30,40,50,100";
        Sjis memLineMemoriLen = "1,2,3,4";
        /// DefImgeFont1 and up: a face, a comma and its sizes.
        std::vector<Sjis> defImgeFonts = {"ＭＳ 明朝,8,12,18,24,36,48,0", "ＭＳ ゴシック,8,12,18,24,36,48,0"};

        /// DefaultFontSize<grade>: a font level, 0 when not set.
        int DefaultFontLevel(const Sjis& grade) const;
        /// Kigou<grade>, else Kigou.
        Sjis Symbols(const Sjis& grade) const;

        bool operator==(const Editer&) const = default;
    };

    Config config;
    Menu menu;
    Login login;
    System system;
    Viewer viewer;
    Editer editer;
    Drawing drawing;
    /// [Font] Level<n> and Point<n>: for notes without fonts of their own.
    NoteFonts fonts = StandardFonts();

    /// 12, 24, 21 and 15 points of ＭＳ ゴシック.
    static NoteFonts StandardFonts();

    static DeskSettings Read(const IniText& file);
    /// As the file is now.
    static DeskSettings Read(const Profile& file = ClientSettingsFile());

    bool operator==(const DeskSettings&) const = default;
};

/// KRDESKCL.INI as one program has it: read when the program starts, owned by its application object and handed
/// down from there. Most keys count as they were then. A key that counts as the file is at the moment it is used, so
/// that a teacher's change reaches a program that is running, comes from Now(), the one place that reads the file
/// again. For the window thread.
class DeskSettingsSource {
public:
    explicit DeskSettingsSource(Profile file = ClientSettingsFile());
    /// For tests and for a program that keeps no file: `Now()` stays `settings`.
    explicit DeskSettingsSource(DeskSettings settings);

    const DeskSettings& AtStart() const { return m_start; }
    /// Parses the file only when it has changed since the last look.
    const DeskSettings& Now() const;
    const Profile& File() const { return m_file; }

private:
    Profile m_file;
    DeskSettings m_start;
    mutable std::shared_ptr<const IniText> m_seen;
    mutable DeskSettings m_now;
};

}  // namespace kuralim
