#pragma once

#include <vector>

#include "base/path.h"
#include "base/result.h"
#include "publishing/core/settings/entry.h"

// The pages in the site root that belong to the school rather than to the converter.

namespace kuralim::publishing {

inline constexpr char kTopPageName[] = "index.htm";

/// A piece of mark-up that the converter copies into the head of its pages.
struct HeaderTemplate {
    /// For the list of all boards or databases. It closes the head and opens the body.
    static HeaderTemplate Main(Section section);
    /// For the pages of one board or database. It stays inside the head.
    static HeaderTemplate Sub(Section section);
    static std::vector<HeaderTemplate> All();

    /// The file that the settings name; by default the usual one.
    Path File(const IniText& settings, const Path& siteRoot) const;

    Section section;
    Sjis key;
    Sjis usualName;
};

bool IsTemplateName(const Sjis& name);

/// Puts the school's name in place of "○○学校", and its word for pupils in place of "生徒" behind that.
/// `system` is NOTESYS.INI; without a known school type the text stays as it is.
Sjis FillPlaceholders(const Sjis& page, const IniText& system);

/// The same for the top page and the four templates, as far as they exist and can be written.
void FillPlaceholders(const Path& siteRoot, const IniText& settings, const IniText& system);

/// Keeps the first top page as index.org, and brings it back when index.htm is missing. Overwrites nothing.
void PreserveTopPage(const Path& siteRoot);

}  // namespace kuralim::publishing
