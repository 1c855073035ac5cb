#include "editor/start/environment.h"

#include <algorithm>

#include "base/files.h"
#include "base/format.h"
#include "base/places.h"
#include "page/renderer.h"

namespace kuralim::editor {
namespace {

constexpr char kSessionSection[] = "Config";
constexpr char kOwnSection[] = "KRDESKEDIT";

void WritePlaceholderSession(const Path& file) {
    Profile(file)
        .Change([](IniText& ini) {
            ini.SetSection(kSessionSection, {{"Tel", "000111222"},
                                             {"ClasName", "10203"},
                                             {"UserName", "一時　使用"},
                                             {"OrganName", "KRL"},
                                             {"UserID", "999999"}});
        })
        .Ignore();
}

void FindNote(Environment& environment) {
    CEditorPaths& paths = environment.paths;
    paths.NotePath = environment.start.notePath;
    if (paths.NotePath.empty()) {
        if (!Exists(paths.SessionFile())) {
            WritePlaceholderSession(paths.SessionFile());
        }
        paths.NotePath = ProgramFolder() / "TEST.NTD";
    }
    paths.NoteFolder = paths.NotePath.Parent();
    environment.settings.IsNewNote = !environment.start.existingNote && !Exists(paths.NotePath);
    if (environment.settings.IsNewNote) {
        paths.NotePath = paths.NoteFolder / paths.NotePath.Name().Upper();
    }
}

CEditorIdentity ReadIdentity(const IniText& session) {
    const auto read = [&](const Sjis& key, const Sjis& fallback, std::size_t maxBytes) {
        return session.Get(kSessionSection, key, fallback).Left(maxBytes);
    };
    // The fourteenth byte of a class name only ever completes a double-byte character.
    const Sjis className = read("ClasName", {}, 14);
    return {.organisation = read("OrganName", "クラリム小学校", 47),
            .telephone = read("Tel", "000111222", 15),
            .userName = read("UserName", "LOGIN.DAT無し", 47),
            .userId = read("UserID", "0123456", 15),
            .classId = read("ClasID", "10234", 5),
            .className = className.Left(13).size() == 13 ? className.Left(13) : className};
}

/// The paint tools' memory belongs to one user; the next one starts from the defaults.
void ForgetPreviousUser(const Path& ownIni, const Sjis& userId) {
    const Profile profile(ownIni);
    if (profile.Get(kOwnSection, "UserID") != userId) {
        profile.Change([&](IniText& ini) { ini.SetSection(kOwnSection, {{"UserID", userId}}); }).Ignore();
    }
}

int UndoInterval(int setting) {
    constexpr int kShortest = 10;
    constexpr int kLongest = 200;
    return setting <= 0 || setting > kLongest ? 0 : std::max(setting, kShortest);
}

NoteFonts ReadFonts(const IniText& ini) {
    NoteFonts fonts = page::FallbackFonts();
    for (int level = 0; level < kFontLevels; ++level) {
        NoteFont& font = fonts[level];
        font.face = ini.Get("Font", Format("Level%u", level), font.face).Left(NoteFont::kMaxFaceSize);
        font.points = static_cast<std::uint8_t>(ini.GetInt("Font", Format("Point%u", level), font.points));
    }
    return fonts;
}

void ReadSchoolSettings(const IniText& ini, Environment& environment) {
    CEditorSettings& settings = environment.settings;
    settings.PageThumbnailDsp = ini.IsOn(kEditorSection, "PageThumbnailDsp", true);
    settings.UserChangeFlag = environment.start.keepAuthor || !ini.IsOn(kEditorSection, "UserChange", true);
    settings.MenuDispChange = ini.IsOn("Config", "MenuDispChange");
    settings.ImageCompression = ini.IsOn(kEditorSection, "ImageCompression", true);
    settings.ColorCompression = ini.GetInt(kEditorSection, "ColorCompression", settings.ColorCompression);
    settings.JpegCompressQuality =
        static_cast<std::uint8_t>(ini.GetInt(kEditorSection, "JpegCompressQuality", settings.JpegCompressQuality));
    settings.AutoDakuon = ini.IsOn(kEditorSection, "AutoDakuon");
    settings.GridWidth = ini.GetInt(kEditorSection, "GridWidth", settings.GridWidth);
    settings.EnterMark = ini.IsOn(kEditorSection, "EnterMark", true);
    settings.PNGSelect = ini.IsOn(kEditorSection, "PNGSelect", true);
    settings.DDBLimit = ini.IsOn(kEditorSection, "DDBLimit", true);
    settings.ImageRect = ini.IsOn("Viewer", "ImageRect");
    settings.UndoTextMode = ini.GetInt(kEditorSection, "UndoTextMode", settings.UndoTextMode);
    settings.WordUndoCount = UndoInterval(ini.GetInt(kEditorSection, "WordUndoCount"));
    const int level = ini.GetInt(kEditorSection, "DefaultFontSize" + environment.identity.Grade());
    settings.DefaultFontLevel = level >= 0 && level < kFontLevels ? level : 0;
    environment.paths.SharedFolder = ini.Get(kEditorSection, "ObjectLibPath");
    environment.fonts = ReadFonts(ini);
}

void ReadUserSettings(const IniText& ini, const IniText& session, Environment& environment) {
    CEditorSettings& settings = environment.settings;
    const int sizeMode = session.GetInt(kSessionSection, "SizeMode");
    if (sizeMode >= 0 && sizeMode <= static_cast<int>(ScreenSize::Full)) {
        settings.SizeMode = static_cast<ScreenSize>(sizeMode);
    }
    settings.MojiHeight2Width = session.IsOn(kSessionSection, "MojiHeight2Width");
    settings.Level =
        ChooseWordingLevel(ini.Get("System", "School", "1").ToInt(), session.Get(kSessionSection, "ClasId", "0"));

    CEditorPaths& paths = environment.paths;
    paths.MailAddress = session.Get(kSessionSection, "Mail");
    paths.UserFolder = ini.Get("Config", "NoteDataPath");
    const Sjis userId = session.Get(kSessionSection, "UserID");
    ForgetPreviousUser(paths.OwnIniPath(), userId);
    if (!userId.empty()) {
        paths.UserFolder = paths.UserFolder / ("U" + userId);
        const Profile userIni(paths.UserFolder / "KRDCUSER.INI");
        settings.ToolBarTips = userIni.IsOn(kEditorSection, "ToolBarTips", true);
        settings.ColorTips = userIni.IsOn(kEditorSection, "ColorTips", true);
    }
}

}  // namespace

void CEditorIdentity::Sign(NoteHeader& header) const {
    header.Set(NoteField::Organisation, organisation);
    header.Set(NoteField::Telephone, telephone);
    header.Set(NoteField::Author, userName);
    header.Set(NoteField::UserId, userId);
    header.Set(NoteField::ClassId, "0" + classId);
    header.Set(NoteField::ClassName, className);
}

NoteHeader Environment::GetHeaderTemplate() const {
    NoteHeader header;
    identity.Sign(header);
    header.Set(NoteField::Title, start.title);
    header.SetPageCount(1);
    return header;
}

StartResult LoadSettings(const CommandLine& start) {
    StartResult result;
    Environment& environment = result.environment;
    CEditorPaths& paths = environment.paths;
    environment.start = start;
    paths.TempFolder = TempFolder();
    paths.ClientIniPath = ProgramFolder() / "KRDESKCL.INI";
    FindNote(environment);

    const auto ini = environment.ClientIni().Read();
    const auto session = Profile(paths.SessionFile()).Read();
    environment.identity = ReadIdentity(*session);
    ReadSchoolSettings(*ini, environment);
    const bool needsIdentity = !environment.settings.UserChangeFlag;
    if (ini->Get("Config", "NoteDataPath").empty()) {
        result.failure = MessageId::NoNoteDataPath;
        result.failedFile = paths.ClientIniPath;
    } else if (needsIdentity && session->Get(kSessionSection, "UserID").empty()) {
        result.failure = MessageId::NoUserId;
        result.failedFile = paths.SessionFile();
    } else if (needsIdentity && !Exists(paths.SessionFile())) {
        result.failure = MessageId::NoSessionFile;
    } else {
        ReadUserSettings(*ini, *session, environment);
    }
    return result;
}

}  // namespace kuralim::editor
