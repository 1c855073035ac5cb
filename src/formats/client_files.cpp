#include "formats/client_files.h"

#include <array>
#include <cstdio>
#include <utility>

#include "base/files.h"
#include "base/places.h"

namespace kuralim {

Profile ClientSettingsFile() {
    return Profile(ProgramFolder() / "KRDESKCL.INI");
}

Sjis GetSetting(const IniText& file, SettingKey key, const Sjis& fallback) {
    return file.Get(Sjis::FromBytes(key.section), Sjis::FromBytes(key.key), fallback);
}

void SetSetting(IniText& file, SettingKey key, const Sjis& value) {
    file.Set(Sjis::FromBytes(key.section), Sjis::FromBytes(key.key), value);
}

IniText::Entry SettingEntry(SettingKey key, Sjis value) {
    return {Sjis::FromBytes(key.key), std::move(value)};
}

namespace {

// Only what the client remembers by itself comes back from an account's REMEMBER.INI, so that none can lead its
// logins to another server or its notes to another program.
constexpr std::array kRemembered{kSchoolNameSetting, kSizeModeSetting};

// Those keys take a few dozen bytes: a larger file, a link or anything but a plain file is none the client wrote.
constexpr std::uint64_t kMostRemembered = 4096;

bool IsRememberedFile(const Path& path) {
    const std::optional<FileInfo> about = Inspect(path);
    return about && !about->isLink && about->size <= kMostRemembered && IsFile(path);
}

}  // namespace

void RememberClientSetting(SettingKey setting, const Sjis& value) {
    const Sjis section = Sjis::FromBytes(setting.section);
    const Sjis key = Sjis::FromBytes(setting.key);
    const Profile file = ClientSettingsFile();
    const Profile own = RememberedClientSettingsFile();
    const bool kept = IsRememberedFile(own.FilePath());
    const Status written = file.Set(section, key, value);
    if (written) {
        // What this account kept while the file could not be written would hide the new value.
        if (kept && own.Read()->Find(section, key)) {
            own.Remove(section, key).Ignore();
        }
        return;
    }
    if (!kept) {
        RemoveFile(own.FilePath()).Ignore();
    }
    const Status remembered = own.Set(section, key, value);
    if (remembered) {
        // Expected on a classroom PC, where pupils may not change the file; said all the same, for whoever wonders
        // why the file does not change.
        std::fprintf(stderr, "%s に [%s] %s を書き込めません: %s\n%s に残しました\n", file.FilePath().Utf8().c_str(),
                     section.Utf8().c_str(), key.Utf8().c_str(), written.Message().c_str(),
                     own.FilePath().Utf8().c_str());
        return;
    }
    std::fprintf(stderr, "%s に [%s] %s を書き込めません: %s\n%s にも書き込めません: %s\n",
                 file.FilePath().Utf8().c_str(), section.Utf8().c_str(), key.Utf8().c_str(), written.Message().c_str(),
                 own.FilePath().Utf8().c_str(), remembered.Message().c_str());
}

Profile RememberedClientSettingsFile() {
    return Profile(TempFolder() / "REMEMBER.INI");
}

IniText RememberedClientSettings() {
    IniText settings = *ClientSettingsFile().Read();
    const Profile own = RememberedClientSettingsFile();
    if (!IsRememberedFile(own.FilePath())) {
        return settings;
    }
    const std::shared_ptr<const IniText> kept = own.Read();
    for (const SettingKey& key : kRemembered) {
        if (const std::optional<Sjis> value = kept->Find(Sjis::FromBytes(key.section), Sjis::FromBytes(key.key))) {
            SetSetting(settings, key, *value);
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

Sjis SizeModeText(SizeMode mode) {
    return Sjis::Number(static_cast<int>(mode));
}

void RememberSizeMode(SizeMode mode) {
    RememberClientSetting(kSizeModeSetting, SizeModeText(mode));
}

SessionFile ReadSessionFile(const IniText& file, const SessionFile& missing) {
    const auto find = [&](SettingKey key) { return file.Find(Sjis::FromBytes(key.section), Sjis::FromBytes(key.key)); };
    const auto value = [&](SettingKey key, const Sjis& fallback) { return GetSetting(file, key, fallback); };
    const std::optional<Sjis> userId = find(kSessionUserId);
    const std::optional<Sjis> sizeMode = find(kSessionSizeMode);
    return {
        .tel = value(kSessionTel, missing.tel),
        .classId = value(kSessionClassId, missing.classId),
        .userName = value(kSessionUserName, missing.userName),
        .schoolName = value(kSessionSchoolName, missing.schoolName),
        .userId = !userId              ? missing.userId
                  : userId->IsDigits() ? *userId
                                       : Sjis(),
        .className = value(kSessionClassName, missing.className),
        .mailFolder = find(kSessionMail) ? Path(value(kSessionMail, {})) : missing.mailFolder,
        .noteFolder = find(kSessionNote) ? Path(value(kSessionNote, {})) : missing.noteFolder,
        .defaultMyFolder = value(kSessionDefaultMyFolder, missing.defaultMyFolder),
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
