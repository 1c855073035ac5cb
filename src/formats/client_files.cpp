#include "formats/client_files.h"

#include <cstdio>

#include "base/places.h"

namespace kuralim {

Profile ClientSettingsFile() {
    return Profile(ProgramFolder() / "KRDESKCL.INI");
}

void RememberClientSetting(const Sjis& section, const Sjis& key, const Sjis& value) {
    const Profile file = ClientSettingsFile();
    if (const Status written = file.Set(section, key, value); !written) {
        std::fprintf(stderr, "%s に [%s] %s を書き込めません: %s\n", file.FilePath().Utf8().c_str(),
                     section.Utf8().c_str(), key.Utf8().c_str(), written.Message().c_str());
    }
}

Path SessionFileIn(const Path& folder) {
    return folder / "LOGIN.DAT";
}

Path SessionFilePath() {
    return SessionFileIn(TempFolder());
}

SizeMode ToSizeMode(int number) {
    const auto mode = static_cast<SizeMode>(number);
    return mode == SizeMode::Medium || mode == SizeMode::FullScreen ? mode : SizeMode::Small;
}

SessionFile ReadSessionFile(const IniText& file, const SessionFile& missing) {
    const auto value = [&](const Sjis& key, const Sjis& fallback) { return file.Get("Config", key, fallback); };
    const std::optional<Sjis> userId = file.Find("Config", "UserID");
    const std::optional<Sjis> sizeMode = file.Find("Config", "SizeMode");
    return {
        .tel = value("Tel", missing.tel),
        .classId = value("ClasID", missing.classId),
        .userName = value("UserName", missing.userName),
        .schoolName = value("OrganName", missing.schoolName),
        .userId = !userId              ? missing.userId
                  : userId->IsDigits() ? *userId
                                       : Sjis(),
        .className = value("ClasName", missing.className),
        .mailFolder = file.Find("Config", "Mail") ? Path(value("Mail", {})) : missing.mailFolder,
        .noteFolder = file.Find("Config", "Note") ? Path(value("Note", {})) : missing.noteFolder,
        .defaultMyFolder = value("DefMyFolder", missing.defaultMyFolder),
        .sizeMode = sizeMode ? ToSizeMode(sizeMode->ToInt()) : missing.sizeMode,
    };
}

SessionFile ReadSessionFile(const Path& file) {
    return ReadSessionFile(*Profile(file).Read());
}

Path UserFolder(const Path& noteDataPath, const Sjis& userId) {
    return noteDataPath / ("U" + userId);
}

Path UserNoteFolder(const Path& noteDataPath, const Sjis& userId) {
    return UserFolder(noteDataPath, userId) / "NOTE";
}

}  // namespace kuralim
