#include "formats/client_files.h"

#include <cstdio>

#include "base/files.h"
#include "base/places.h"

namespace kuralim {

Profile ClientSettingsFile() {
    return Profile(ProgramFolder() / "KRDESKCL.INI");
}

void RememberClientSetting(const Sjis& section, const Sjis& key, const Sjis& value) {
    const Profile file = ClientSettingsFile();
    const Profile own = RememberedClientSettingsFile();
    const Status written = file.Set(section, key, value);
    if (written) {
        // What this account kept while the file could not be written would hide the new value.
        if (IsFile(own.FilePath()) && own.Read()->Find(section, key)) {
            own.Remove(section, key).Ignore();
        }
        return;
    }
    if (own.Set(section, key, value)) {
        return;
    }
    std::fprintf(stderr, "%s に [%s] %s を書き込めません: %s\n", file.FilePath().Utf8().c_str(), section.Utf8().c_str(),
                 key.Utf8().c_str(), written.Message().c_str());
}

Profile RememberedClientSettingsFile() {
    return Profile(TempFolder() / "REMEMBER.INI");
}

IniText RememberedClientSettings() {
    IniText settings = *ClientSettingsFile().Read();
    const std::shared_ptr<const IniText> own = RememberedClientSettingsFile().Read();
    for (const Sjis& section : own->Sections()) {
        for (const IniText::Entry& entry : own->Entries(section)) {
            settings.Set(section, entry.key, entry.value);
        }
    }
    return settings;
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
