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

Path SessionFilePath() {
    return TempFolder() / "LOGIN.DAT";
}

SizeMode ToSizeMode(int number) {
    const auto mode = static_cast<SizeMode>(number);
    return mode == SizeMode::Medium || mode == SizeMode::FullScreen ? mode : SizeMode::Small;
}

SessionFile ReadSessionFile(const Path& file) {
    const auto text = Profile(file).Read();
    const auto value = [&](const Sjis& key) { return text->Get("Config", key); };
    return {
        .tel = value("Tel"),
        .classId = value("ClasID"),
        .userName = value("UserName"),
        .schoolName = value("OrganName"),
        .userId = value("UserID").IsDigits() ? value("UserID") : Sjis(),
        .className = value("ClasName"),
        .mailFolder = value("Mail"),
        .noteFolder = value("Note"),
        .defaultMyFolder = value("DefMyFolder"),
        .sizeMode = ToSizeMode(value("SizeMode").ToInt()),
    };
}

Path UserFolder(const Path& noteDataPath, const Sjis& userId) {
    return noteDataPath / ("U" + userId);
}

Path UserNoteFolder(const Path& noteDataPath, const Sjis& userId) {
    return UserFolder(noteDataPath, userId) / "NOTE";
}

}  // namespace kuralim
