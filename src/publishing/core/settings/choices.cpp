#include "publishing/core/settings/choices.h"

#include "base/format.h"
#include "base/profile.h"
#include "formats/board_files.h"
#include "formats/database_files.h"
#include "publishing/core/settings/templates.h"

namespace kuralim::publishing {
namespace {

Sjis DateOf(const Sjis& stamp) {
    constexpr std::size_t kStampSize = 14;
    if (stamp.size() != kStampSize || stamp.ToInt64() == 0) {
        return stamp;
    }
    return Format("%s.%s.%s", stamp.Mid(0, 4), stamp.Mid(4, 2), stamp.Mid(6, 2));
}

std::vector<ChoiceRow> NamedRows(Section section, const Path& dataRoot) {
    std::vector<ChoiceRow> rows;
    if (section == Section::Boards) {
        for (const BoardGroup& board : ReadBoardGroups(*Profile(BoardDirectoryFile(dataRoot)).Read())) {
            rows.push_back({{section, board.number}, board.name.empty() ? board.shortName : board.name});
        }
    } else {
        for (const DatabaseInfo& database : ReadDatabaseDirectory(dataRoot)) {
            if (!database.markedDeleted) {
                rows.push_back({{section, database.group}, database.name, database.subject, database.grade});
            }
        }
    }
    std::erase_if(rows, [](const ChoiceRow& row) { return row.name.empty(); });
    return rows;
}

}  // namespace

std::vector<ChoiceRow> ReadChoices(const WorkCopy& work, Section section) {
    const IniText& settings = work.Settings();
    std::vector<ChoiceRow> rows = NamedRows(section, work.Paths().dataRoot);
    // A group made since the work copy was loaded has no keys yet.
    std::erase_if(rows, [&](const ChoiceRow& row) { return row.entry.number > work.EntryCount(section); });
    for (ChoiceRow& row : rows) {
        row.convertedOn = DateOf(row.entry.Get(settings, "CHANGEDAY"));
        row.remove = row.entry.IsOn(settings, "DELETE");
        row.convert = row.entry.IsOn(settings, "HTML") || (!row.remove && row.entry.WasConverted(settings));
        row.special = row.entry.IsOn(settings, "SPECIAL");
        row.needsRebuild = row.entry.NeedsRebuild(settings);
    }
    return rows;
}

void SaveChoices(WorkCopy& work, std::span<const ChoiceRow> rows) {
    work.Change([&](IniText& settings) {
        for (const ChoiceRow& row : rows) {
            row.entry.Set(settings, "HTML", OnOff(row.convert));
            row.entry.Set(settings, "DELETE", OnOff(row.remove));
            row.entry.Set(settings, "SPECIAL", OnOff(row.special));
            row.entry.SetNeedsRebuild(settings, row.needsRebuild);
        }
    });
}

void RebuildAllPublished(WorkCopy& work) {
    work.Change([&](IniText& settings) {
        for (const Section section : {Section::Databases, Section::Boards}) {
            for (Entry entry{section, 1}; entry.number <= work.EntryCount(section); ++entry.number) {
                if (entry.WasConverted(settings) && !entry.IsOn(settings, "DELETE")) {
                    entry.Set(settings, "HTML", "ON");
                    entry.SetNeedsRebuild(settings, true);
                }
            }
        }
    });
}

std::vector<Sjis> StartPages(const WorkCopy& work) {
    const IniText& settings = work.Settings();
    std::vector<Sjis> pages;
    for (Entry entry{Section::Databases, 1}; entry.number <= work.EntryCount(entry.section); ++entry.number) {
        const Sjis page = entry.Get(settings, "STARTURL");
        if (entry.IsOn(settings, "HTML") && entry.IsOn(settings, "SPECIAL") && !page.empty() &&
            IsSafeRelativePath(page)) {
            pages.push_back(page);
        }
    }
    pages.emplace_back(kTopPageName);
    return pages;
}

}  // namespace kuralim::publishing
