#include "publishing/pages/site/bookkeeping.h"

#include <algorithm>

#include "base/files.h"

namespace kuralim::publishing {
namespace {

std::string DigitsOf(const Sjis& stamp) {
    constexpr std::size_t kStampSize = 14;
    std::string digits = stamp.Raw().substr(0, kStampSize);
    std::ranges::replace_if(
        digits, [](char digit) { return digit < '0' || digit > '9'; }, '0');
    return digits.insert(0, kStampSize - digits.size(), '0');
}

/// Stamps are yyyymmddhhmmss. When neither has ever been set, `a` counts as the later.
std::strong_ordering CompareStamps(const Sjis& a, const Sjis& b) {
    return DigitsOf(b) == DigitsOf({}) ? std::strong_ordering::greater : DigitsOf(a) <=> DigitsOf(b);
}

}  // namespace

Fate RemoveStaleEntry(Site& site, Entry entry, const Source& source) {
    const auto before = site.profile.Read();
    const bool chosen = entry.IsOn(*before, "HTML");
    const bool converted = entry.WasConverted(*before);
    const bool withdrawn = entry.IsOn(*before, "DELETE") || (!source.exists && (chosen || converted));
    const bool rebuild = chosen && source.exists &&
                         (withdrawn || entry.NeedsRebuild(*before) || !IsFolder(site.Folder(entry)) ||
                          CompareStamps(source.update, entry.Get(*before, "CHANGEDAY")) > 0);
    if (!withdrawn && !rebuild) {
        return converted ? Fate::CarryOver : Fate::Skip;
    }

    site.progress.ShowPhase(entry.section == Section::Boards ? Sjis("旧電子掲示板の削除")
                                                             : Sjis("旧データベースの削除"));
    // Marked first, so that a conversion which is cut short is made up for by the next.
    const bool marked = site.Record([&](IniText& settings) {
        entry.SetNeedsRebuild(settings, rebuild);
        for (const Sjis& count : {Sjis("COUNT"), Sjis("COUNTOYA"), Sjis("COUNTKO")}) {
            entry.Remove(settings, count);
        }
    });
    if (!site.files.RemoveFolderFiles(site.Folder(entry)) || !marked) {
        return Fate::Skip;
    }
    site.Record([&](IniText& settings) {
        entry.Set(settings, "DELETE", "OFF");
        if (withdrawn) {
            entry.Set(settings, "HTML", OnOff(rebuild));
            entry.Set(settings, "SPECIAL", "");
            entry.Set(settings, "CHANGEDAY", "");
        }
    });
    return rebuild ? Fate::Rebuild : Fate::Skip;
}

Rebuild::Rebuild(Site& site, Entry entry) : m_site(site), m_entry(entry), m_failuresBefore(site.files.FailureCount()) {
    site.progress.ShowPhase(entry.section == Section::Boards ? Sjis("電子掲示板のホームページ作成")
                                                             : Sjis("データベースのホームページ作成"));
}

void Rebuild::Finish(bool hasContent, const std::vector<std::pair<Sjis, int>>& counts) {
    const bool failed = HasFailed();
    m_site.Record([&](IniText& settings) {
        m_entry.SetNeedsRebuild(settings, failed);
        for (const auto& [key, count] : counts) {
            m_entry.Set(settings, key, Sjis::Number(count));
        }
        if (hasContent) {
            m_entry.Set(settings, "CHANGEDAY", m_site.stamp);
        } else if (!failed) {
            m_entry.Set(settings, "HTML", "OFF");
        }
    });
}

void SwitchOff(Site& site, Entry entry) {
    site.Record([&](IniText& settings) { entry.Set(settings, "HTML", "OFF"); });
}

void RemoveUnpublished(Site& site, Section section, const std::vector<Entry>& published) {
    const Path folder = site.Folder(section);
    if (published.empty()) {
        site.files.Check(RemoveTree(folder), folder);
        return;
    }
    for (const FileInfo& found : ListSubfolders(folder, "n00????")) {
        if (std::ranges::none_of(published, [&](Entry entry) { return found.name.EqualsNoCase(entry.FolderName()); })) {
            site.files.RemoveFolderFiles(found.path);
        }
    }
}

}  // namespace kuralim::publishing
