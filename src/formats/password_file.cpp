#include "formats/password_file.h"

#include "base/files.h"
#include "base/profile.h"

namespace kuralim {
namespace {

constexpr char kSection[] = "Config";
constexpr char kPasswordKey[] = "PassWord";
constexpr char kClassKey[] = "Class";

Profile FileIn(const Path& memberFolder) {
    return Profile(memberFolder / kPasswordFileName, Sharing::Group);
}

}  // namespace

Result<PasswordEntry> ReadPasswordFile(const Path& memberFolder) {
    const Result<std::shared_ptr<const IniText>> contents = FileIn(memberFolder).ReadChecked();
    if (!contents) {
        return contents.Error();
    }
    const IniText& text = **contents;
    return PasswordEntry{.stored = text.Get(kSection, kPasswordKey).Left(kMaxStoredPassword),
                         .classInCharge = text.GetInt(kSection, kClassKey)};
}

Status WriteStoredPassword(const Path& memberFolder, const Sjis& stored) {
    const Status made = MakeFolders(memberFolder, Sharing::Group);
    return made ? FileIn(memberFolder).Set(kSection, kPasswordKey, stored.Left(kMaxStoredPassword)) : made;
}

Status WriteClassInCharge(const Path& memberFolder, std::int32_t classInCharge) {
    if (classInCharge <= 0) {
        return FileIn(memberFolder).Remove(kSection, kClassKey);
    }
    const Status made = MakeFolders(memberFolder, Sharing::Group);
    return made ? FileIn(memberFolder).SetInt(kSection, kClassKey, classInCharge) : made;
}

}  // namespace kuralim
