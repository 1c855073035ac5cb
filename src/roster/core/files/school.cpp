#include "roster/core/files/school.h"

#include "base/files.h"
#include "base/format.h"
#include "base/profile.h"
#include "formats/admin_paths.h"
#include "formats/password.h"
#include "formats/password_file.h"
#include "formats/roster_file.h"

namespace kuralim::roster {

School School::Locate(const Path& programFolder) {
    const AdminPaths where = AdminPaths::Find(programFolder);
    const SchoolPaths folders = SchoolPaths::Read(where, kRosterPathRules);
    School school{.programFolder = programFolder,
                  .etcFolder = where.etcFolder,
                  .kuralimPath = folders.kuralimPath,
                  .meiboDir = folders.meiboDir,
                  .version = Sjis::FromBytes(ReadFile(programFolder / "Notever.txt", 2).ValueOr({})).ToInt()};
    if (!school.kuralimPath.empty()) {
        school.homePath = folders.homePath;
        school.networkPath = folders.networkPath;
        school.noteDataPath = folders.noteDataPath;
    }
    return school;
}

Path School::SystemFile() const {
    return etcFolder / kSystemFileName;
}

Path School::RosterFile() const {
    return etcFolder / kRosterFileName;
}

Path School::ClassNameFile() const {
    return etcFolder / kClassNameFileName;
}

Path School::YearlyFile(const Sjis& stem, int ofYear) const {
    return etcFolder / Format("%s.%02d", stem, ofYear % 100);
}

std::optional<Sjis> School::ReadPassword(const Sjis& key) const {
    if (homePath.empty() || !IsPlainName(key)) {
        return Sjis();
    }
    const Result<PasswordEntry> entry = ReadPasswordFile(homePath / key);
    if (!entry) {
        return std::nullopt;
    }
    return DecodePassword(entry->stored).value_or(Sjis());
}

Status School::WritePassword(const Sjis& key, const Sjis& password) const {
    if (homePath.empty() || !IsPlainName(key)) {
        return Status::Error(EINVAL);
    }
    return WriteStoredPassword(homePath / key, EncodePassword(password));
}

int SchoolYearOf(const LocalTime& day) {
    constexpr int kApril = 4;
    return day.month < kApril ? day.year - 1 : day.year;
}

bool IsUserKey(const Sjis& name) {
    return name.size() == 7 && name[0] == 'U' && name.Mid(1).IsDigits();
}

}  // namespace kuralim::roster
