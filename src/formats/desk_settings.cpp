#include "formats/desk_settings.h"

#include <algorithm>
#include <cstdlib>

#include "base/format.h"

namespace kuralim {
namespace {

constexpr int kDefaultPort = 12345;
/// Longer intervals would overflow a timer.
constexpr int kMaxMailCheckMinutes = 9999;
constexpr int kWidestGrid = 0xFFFF;
constexpr int kMostObjectTools = 10;
constexpr int kMostProgramEntries = 1000;
constexpr std::size_t kLongestSetting = 255;
constexpr std::size_t kLongestExtension = 3;
constexpr std::size_t kMostSymbolBytes = 1023;
constexpr double kLongestRetryWaitSeconds = 3600;

/// The rules by which values are taken. A key that is present but empty is not missing, as with the profile functions
/// that the files were made for; numbers are the exception.
class Reader {
public:
    Reader(const IniText& file, Sjis section) : m_file(file), m_section(std::move(section)) {}

    std::optional<Sjis> Find(const Sjis& key) const { return m_file.Find(m_section, key); }
    Sjis Text(const Sjis& key, const Sjis& fallback = {}) const { return m_file.Get(m_section, key, fallback); }
    /// "ON" in any case.
    bool On(const Sjis& key, bool fallback = false) const { return m_file.IsOn(m_section, key, fallback); }
    /// Anything but "OFF" in any case.
    bool NotOff(const Sjis& key, bool fallback = true) const {
        const std::optional<Sjis> value = Find(key);
        return value ? !value->EqualsNoCase("OFF") : fallback;
    }
    /// `fallback` when the key is missing or empty.
    int Number(const Sjis& key, int fallback = 0) const { return m_file.GetInt(m_section, key, fallback); }
    std::optional<int> NumberIfSet(const Sjis& key) const {
        const Sjis value = Text(key);
        return value.empty() ? std::nullopt : std::optional(value.ToInt());
    }
    /// The values of the keys `prefix` and `prefix` with one more character, by that character in upper case.
    std::map<Sjis, Sjis> Family(const Sjis& prefix) const {
        std::map<Sjis, Sjis> values;
        for (const IniText::Entry& entry : m_file.Entries(m_section)) {
            if (entry.key.size() <= prefix.size() + 1 && entry.key.Left(prefix.size()).EqualsNoCase(prefix)) {
                values.try_emplace(entry.key.Mid(prefix.size()).Upper(), entry.value);
            }
        }
        return values;
    }

private:
    const IniText& m_file;
    Sjis m_section;
};

Sjis CheckedDriveName(const Sjis& value) {
    const Sjis name = value.size() == 1 ? value + ":" : value.Mid(0, 2);
    const char letter = name.Lower()[0];
    return letter >= 'a' && letter <= 'z' && name[1] == ':' ? name : Sjis();
}

AutoLogin ToAutoLogin(int number) {
    const auto mode = static_cast<AutoLogin>(number);
    return mode == AutoLogin::Off || mode == AutoLogin::Silent ? mode : AutoLogin::ConfirmOnly;
}

DeskSettings::Config ReadConfig(const IniText& file) {
    const Reader config(file, "Config");
    return {
        .serverAddress = config.Text(Sjis::FromBytes(kServerAddressSetting.key), "localhost"),
        .port = config.Number("Port", kDefaultPort),
        .networkPath = config.Text(Sjis::FromBytes(kNetworkPathSetting.key)),
        .noteDataPath = config.Text(Sjis::FromBytes(kNoteDataPathSetting.key)),
        .noteDisk = config.Text(Sjis::FromBytes(kNoteDiskSetting.key)).Left(3),
        .floppyDisk = config.Text("FlopyDisk"),
        .mailCheckTime = std::chrono::minutes(
            std::clamp(config.Number(Sjis::FromBytes(kMailCheckTimeSetting.key), 1), 1, kMaxMailCheckMinutes)),
        .myFolderDrive = CheckedDriveName(config.Text("MyFolderMapToDriveName")),
        .desktopCover = config.Text("DeskTopCover") == "ON",
        .sealFunction = config.On("SealFunction"),
        .menuDispChange = config.On("MenuDispChange"),
    };
}

DeskSettings::Menu ReadMenu(const IniText& file) {
    const Reader menu(file, "Menu");
    return {
        .mailButton = menu.NotOff("MailButton"),
        .utilityMenu = menu.On("UtilityMenu"),
        .sizeMenu = menu.On("SizeChange", true),
        .sizeSwitching = menu.NotOff("SizeChange"),
        .sizeMode = ToSizeMode(menu.Number(Sjis::FromBytes(kSizeModeSetting.key))),
        .printParentsOnly = menu.On("PrintOyaOnlyDsp", true),
        .printPageBreak = menu.On("PrintEachNtdDsp", true),
    };
}

DeskSettings::Login ReadLogin(const IniText& file) {
    const Reader login(file, "Login");
    return {
        .autoLogin = ToAutoLogin(login.Number("AutoLoginMode")),
        .noteDiskUse = login.NotOff("NoteDiskUse"),
        .noteDiskMake = login.NotOff("NoteDiskMake", false),
        .ctrlKeyUse = login.NotOff("CtrlKeyUse"),
        .passwordUse = login.NotOff("PasswordUse"),
    };
}

DeskSettings::System ReadSystem(const IniText& file) {
    const Reader system(file, "System");
    return {
        .school = system.Text("School", "1").ToInt(),
        .schoolName = system.Text(Sjis::FromBytes(kSchoolNameSetting.key)),
        .fep = system.NotOff("Fep"),
    };
}

std::vector<ProgramForExtension> ReadPrograms(const Reader& viewer) {
    std::vector<ProgramForExtension> programs;
    const int count = std::min(viewer.Number("ObjectNum"), kMostProgramEntries);
    for (int entry = 1; entry <= count; ++entry) {
        const Sjis extension = viewer.Text(Format("ObjectExt%u", entry)).Left(kLongestExtension);
        if (const Sjis program = viewer.Text(Format("Object%u", entry)); !program.empty() && !extension.empty()) {
            programs.push_back({extension, program.Left(kLongestSetting)});
        }
    }
    return programs;
}

DeskSettings::Viewer ReadViewer(const IniText& file) {
    const Reader viewer(file, "Viewer");
    return {
        .fullScreen = viewer.Number("DispMode") != 0,
        .keepDispMode = viewer.On("KeepDispMode", true),
        .pageThumbnailDsp = viewer.NotOff("PageThumbnailDsp"),
        .printer = viewer.On("Printer", true) || Reader(file, "Config").On("Printer", true),
        .directJump = viewer.NotOff("DirectJump"),
        .clipboard = viewer.On("Clipboard", true),
        .captionChangeDisp = viewer.Number("CaptionChangedisp", 1) != 0,
        .printSamePageDsp = viewer.On("PrintSamePageDsp"),
        .programs = ReadPrograms(viewer),
        .executeAll = viewer.On("ExecuteALL"),
        .executeList = viewer.Text("ExecuteList").Left(kLongestSetting).Upper(),
        .inhibitList = viewer.Text("InhibitList").Left(kLongestSetting).Upper(),
        .objectSave = viewer.On("ObjectSave"),
    };
}

int UndoInterval(int setting) {
    constexpr int kShortest = 10;
    constexpr int kLongest = 200;
    return setting <= 0 || setting > kLongest ? 0 : std::max(setting, kShortest);
}

/// Seconds, with a fraction; anything but a number is none at all.
std::chrono::milliseconds RetryWait(const std::optional<Sjis>& setting, std::chrono::milliseconds fallback) {
    if (!setting) {
        return fallback;
    }
    const std::string text = setting->Raw();
    char* end = nullptr;
    double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size()) {
        seconds = 0;
    }
    if (!(seconds >= 0)) {
        return fallback;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(std::min(seconds, kLongestRetryWaitSeconds)));
}

std::vector<ObjectToolSetting> ReadObjectTools(const Reader& editer) {
    std::vector<ObjectToolSetting> tools;
    for (int number = 1; number <= kMostObjectTools; ++number) {
        const auto read = [&](const Sjis& key) { return editer.Text(Format(key, number)); };
        if (const Sjis name = read("ObjToolName%u"); !name.empty()) {
            tools.push_back({.name = name, .command = read("ObjectTool%u"), .extension = read("ObjectToolExt%u")});
        }
    }
    return tools;
}

ObjectToolSetting ReadMediaTool(const Reader& editer, char kind) {
    return {.name = editer.Text(Format("ObjTips%c", kind)),
            .command = editer.Text(Format("ObjTool%c", kind)),
            .extension = editer.Text(Format("ObjExt%c", kind))};
}

std::map<Sjis, int> ReadFontLevels(const Reader& editer) {
    std::map<Sjis, int> levels;
    for (const auto& [grade, value] : editer.Family("DefaultFontSize")) {
        const int level = value.ToInt();
        levels.emplace(grade, level >= 0 && level < kFontLevels ? level : 0);
    }
    return levels;
}

std::map<Sjis, Sjis> ReadSymbols(const Reader& editer) {
    std::map<Sjis, Sjis> symbols = editer.Family("Kigou");
    for (auto& [grade, value] : symbols) {
        value = value.Left(kMostSymbolBytes);
    }
    return symbols;
}

/// The first two fonts have defaults; the list ends at the first empty key after them.
std::vector<Sjis> ReadImageFonts(const Reader& editer, std::vector<Sjis> fonts) {
    for (std::size_t index = 0;; ++index) {
        const Sjis value = editer.Text(Format("DefImgeFont%d", index + 1));
        if (index < fonts.size()) {
            fonts[index] = value.Contains(",") ? value : fonts[index];
        } else if (value.Contains(",")) {
            fonts.push_back(value);
        } else if (value.empty()) {
            return fonts;
        }
    }
}

DeskSettings::Editer ReadEditer(const IniText& file) {
    const Reader editer(file, "Editer");
    DeskSettings::Editer defaults;
    return {
        .userChange = editer.On("UserChange", true),
        .viewStart = editer.On("ViewStart"),
        .pageThumbnailDsp = editer.On("PageThumbnailDsp", true),
        .autoDakuon = editer.On("AutoDakuon"),
        .enterMark = editer.On("EnterMark", true),
        .imeAutoControl = editer.On("ImeAutoControl"),
        .undoTextMode = editer.Number("UndoTextMode", defaults.undoTextMode),
        .wordUndoCount = UndoInterval(editer.Number("WordUndoCount")),
        .defaultFontSize = ReadFontLevels(editer),
        .kigou = ReadSymbols(editer),
        .kigouStart = editer.Text("KigouStart"),
        .kigouR = editer.NotOff("KigouR", false),
        .genkoMode = editer.On("GenkoMode", true),
        .buttonShow = editer.On("ButtonShow", true),
        .noteJumpUrl = editer.On("NoteJumpUrl"),
        .folderButton = editer.On("FolderButton", true),
        .jumpMessage = editer.NotOff("JumpMessage", false),
        .noteMerge = editer.NotOff("NoteMerge"),
        .inlineEtcObj = editer.NotOff("InlineEtcObj"),
        .directJump = editer.NotOff("DirectJump"),
        .changeTextColor = editer.NotOff("ChangeTextColor"),
        .textInport = editer.NotOff("TextInport"),
        .clipboardView = editer.NotOff("ClipboardView"),
        .inlineImage = editer.NotOff("InlineImage"),
        .inlineSound = editer.NotOff("InlineSound"),
        .backgroundMusic = editer.NotOff("BackgroundMusic"),
        .bgmEndToNext = editer.NotOff("BGMEndToNext"),
        .objectTools = ReadObjectTools(editer),
        .soundTool = ReadMediaTool(editer, 'M'),
        .videoTool = ReadMediaTool(editer, 'A'),
        .retryTime = editer.Number("RetryTime", defaults.retryTime) < 0
                         ? defaults.retryTime
                         : editer.Number("RetryTime", defaults.retryTime),
        .retryWait = RetryWait(editer.Find("RetryWait"), defaults.retryWait),

        .imageCompression = editer.On("ImageCompression", true),
        .colorCompression = editer.NumberIfSet("ColorCompression"),
        .jpegCompressQuality = static_cast<std::uint8_t>(editer.Number("JpegCompressQuality", 75)),
        // A value such as "1" or "NO" is off, as the editor's picture code has always read it.
        .bakGrEditer = editer.On("BakGrEditer"),
        .usualimageQuant = editer.On("UsualimageQuant"),

        .objectLibPath = editer.Text("ObjectLibPath"),
        .defEtcFolder = editer.Text("DefEtcFolder"),
        .defMyFolder = editer.Text("DefMyFolder"),
        .pngSelect = editer.On("PNGSelect", true),
        .preViewExe = editer.NotOff("PreViewExe"),
        .minnaBackupPath = editer.On("MinnaFBakup") ? editer.Text("MinnaFBakupPath") : Sjis(),

        .gridWidth = std::clamp(editer.Number("GridWidth", defaults.gridWidth), 1, kWidestGrid),
        .undoImgMode = editer.NumberIfSet("UndoImgMode"),
        .stumpContractList = editer.Text("StumpContractList"),
        .stampRepeatSize = editer.Number("StampRepeatSize", defaults.stampRepeatSize),
        .rotationDlg = editer.On("RotationDlg", true),
        .arrowDlgMode = editer.Number("ArrowDlgMode") != 0,
        .memLineDlgMode = !editer.Text("MemLineDlgMode", "0").StartsWith("0"),
        .graphPath = editer.Text("GraphPath"),
        .lineWidth = editer.Text("LineWidth", defaults.lineWidth),
        .arrowList = editer.Text("ArrowList", defaults.arrowList),
        .arrowLen = editer.Text("ArrowLen", defaults.arrowLen),
        .arrowArc = editer.Text("ArrowArc", defaults.arrowArc),
        .memLineCustmList = editer.Text("MemLineCustmList", defaults.memLineCustmList),
        .memLineMemoriWidth = editer.Text("MemLineMemoriWidth", defaults.memLineMemoriWidth),
        .memLineMemoriLen = editer.Text("MemLineMemoriLen", defaults.memLineMemoriLen),
        .defImgeFonts = ReadImageFonts(editer, defaults.defImgeFonts),
    };
}

NoteFonts ReadFonts(const IniText& file) {
    const Reader font(file, "Font");
    NoteFonts fonts = DeskSettings::StandardFonts();
    for (int level = 0; level < kFontLevels; ++level) {
        NoteFont& each = fonts[level];
        each.face = font.Text(Format("Level%u", level), each.face).Left(NoteFont::kMaxFaceSize);
        // A size that is no number of points keeps the standard one.
        if (const int points = font.Number(Format("Point%u", level)); points >= 1 && points <= UINT8_MAX) {
            each.points = points;
        }
    }
    return fonts;
}

}  // namespace

int DeskSettings::Editer::DefaultFontLevel(const Sjis& grade) const {
    const auto found = defaultFontSize.find(grade.Upper());
    return found == defaultFontSize.end() ? 0 : found->second;
}

Sjis DeskSettings::Editer::Symbols(const Sjis& grade) const {
    const auto own = kigou.find(grade.Upper());
    if (own != kigou.end() && !own->second.empty()) {
        return own->second;
    }
    const auto common = kigou.find(Sjis());
    return common == kigou.end() ? Sjis() : common->second;
}

NoteFonts DeskSettings::StandardFonts() {
    return {{{.points = 12}, {.points = 24}, {.points = 21}, {.points = 15}}};
}

namespace {

DeskSettings::Drawing ReadDrawing(const IniText& file) {
    const Reader viewer(file, "Viewer");
    return {
        .autoUrlJump = viewer.On("AutoURLJump"),
        .imageRect = viewer.On("ImageRect"),
        .transparentObjectIcon = viewer.On("TransparentObjectIcon"),
        .mojiHeight2Width = Reader(file, "Config").On("MojiHeight2Width"),
        .ddbLimit = Reader(file, "Editer").On("DDBLimit", true),
    };
}

}  // namespace

DeskSettings DeskSettings::Read(const IniText& file) {
    return {
        .config = ReadConfig(file),
        .menu = ReadMenu(file),
        .login = ReadLogin(file),
        .system = ReadSystem(file),
        .viewer = ReadViewer(file),
        .editer = ReadEditer(file),
        .drawing = ReadDrawing(file),
        .fonts = ReadFonts(file),
    };
}

DeskSettings DeskSettings::Read(const Profile& file) {
    return Read(*file.Read());
}

DeskSettingsSource::DeskSettingsSource(Profile file)
    : m_file(std::move(file)), m_seen(m_file.Read()), m_now(DeskSettings::Read(*m_seen)) {
    m_start = m_now;
}

DeskSettingsSource::DeskSettingsSource(DeskSettings settings) : m_start(settings), m_now(std::move(settings)) {}

const DeskSettings& DeskSettingsSource::Now() const {
    if (m_file.FilePath().empty()) {
        return m_now;
    }
    if (std::shared_ptr<const IniText> text = m_file.Read(); text != m_seen) {
        m_now = DeskSettings::Read(*text);
        m_seen = std::move(text);
    }
    return m_now;
}

}  // namespace kuralim
