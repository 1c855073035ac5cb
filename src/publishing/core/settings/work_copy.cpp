#include "publishing/core/settings/work_copy.h"

#include <algorithm>

#include "base/files.h"
#include "base/locks.h"
#include "base/profile.h"
#include "formats/board_files.h"
#include "formats/database_files.h"
#include "publishing/core/settings/templates.h"

namespace kuralim::publishing {
namespace {

constexpr std::size_t kDatabaseShortNameSize = 7;
/// Entry numbers have four hexadecimal digits.
constexpr int kMaxEntries = 0xFFFF;

std::vector<IniText::Entry> DefaultKeys(Section section, const Sjis& shortName) {
    if (section == Section::Boards) {
        return {{"ShortName", shortName}, {"HTML", "OFF"},   {"WHO", "STANDARD"}, {"CHANGEDAY", ""},
                {"SPECIAL", "OFF"},       {"DELETE", "OFF"}, {"SPEFLG", "0"}};
    }
    const Sjis who = shortName.empty() ? Sjis("OFF") : Sjis("STANDARD");
    return {{"ShortName", shortName}, {"HTML", "OFF"},   {"WHO", who},   {"DB", "ON"},      {"MAP", ""},
            {"PAGE", "ON"},           {"STARTURL", ""},  {"ENDURL", ""}, {"CHANGEDAY", ""}, {"SPECIAL", "OFF"},
            {"NONAME", ""},           {"DELETE", "OFF"}, {"SPEFLG", "0"}};
}

std::vector<Sjis> ShortNames(Section section, const Path& dataRoot) {
    std::vector<Sjis> names;
    if (section == Section::Boards) {
        for (const BoardGroup& board : ReadBoardGroups(*Profile(BoardDirectoryFile(dataRoot)).Read())) {
            names.push_back(board.shortName);
        }
    } else {
        for (const DatabaseInfo& database : ReadDatabaseDirectory(dataRoot)) {
            names.push_back(database.shortName.Left(kDatabaseShortNameSize));
        }
    }
    return names;
}

}  // namespace

WorkCopy::~WorkCopy() {
    RemoveFile(m_paths.WorkCopyFile()).Ignore();
}

Status WorkCopy::Load() {
    const Result<Sjis> stored = ReadText(m_paths.SettingsFile());
    if (!stored && !stored.Error().IsNotFound()) {
        return stored.Error();
    }
    m_settings = IniText::Parse(stored.ValueOr({}));
    if (!stored) {
        m_firstRun = true;
        SetDefaults();
    }
    for (const Section section : {Section::Databases, Section::Boards}) {
        MatchEntries(section, ShortNames(section, m_paths.dataRoot));
    }
    RemoveFile(m_paths.WorkCopyFile()).Ignore();
    ReplaceFile(m_paths.WorkCopyFile(), m_settings.Text()).Ignore();
    return {};
}

int WorkCopy::EntryCount(Section section) const {
    return std::clamp(m_settings.GetInt(SectionName(section), "COUNT"), 0, kMaxEntries);
}

void WorkCopy::Change(const std::function<void(IniText&)>& edit) {
    edit(m_settings);
    ReplaceFile(m_paths.WorkCopyFile(), m_settings.Text()).Ignore();
}

Status WorkCopy::Commit() {
    const Result<FileLock> lock = FileLock::Acquire(m_paths.LockFile());
    if (!lock) {
        return lock.Error();
    }
    const Status written = ReplaceFile(m_paths.WorkCopyFile(), m_settings.Text());
    return written ? MoveFile(m_paths.WorkCopyFile(), m_paths.SettingsFile()) : written;
}

void WorkCopy::SetDefaults() {
    m_settings.SetSection(kStandardSection, {{"WHO", "OFF"}, {"ROBOT", "ON"}});
    for (const HeaderTemplate& each : HeaderTemplate::All()) {
        m_settings.Set(SectionName(each.section), each.key, (m_paths.siteRoot / each.usualName).Text());
    }
}

void WorkCopy::MatchEntries(Section section, const std::vector<Sjis>& shortNames) {
    const int known = EntryCount(section);
    const int count = static_cast<int>(shortNames.size());
    m_settings.SetInt(SectionName(section), "COUNT", count);
    for (int number = 1; number <= count; ++number) {
        const Entry entry{section, number};
        const Sjis& shortName = shortNames[number - 1];
        if (number > known) {
            for (const auto& [key, value] : DefaultKeys(section, shortName)) {
                entry.Set(m_settings, key, value);
            }
        } else if (section == Section::Databases && !shortName.empty()) {
            entry.Set(m_settings, "ShortName", shortName);
        }
    }
    for (int number = count + 1; number <= known; ++number) {
        for (const auto& [key, value] : DefaultKeys(section, {})) {
            if (key != "NONAME") {
                Entry{section, number}.Remove(m_settings, key);
            }
        }
    }
}

}  // namespace kuralim::publishing
